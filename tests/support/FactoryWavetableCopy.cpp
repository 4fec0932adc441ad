/*
 * Copies the build's prewritten wavetable files into a folder, or synthesises them through
 * writeSet when the copy is incomplete.
 */
#include "tests/support/FactoryWavetableCopy.h"

#include "tools/FactoryWavetables.h"

namespace testsupport
{
namespace
{
// The tool writes each file through a rename: a name present is a whole file.
bool copyIsWhole (const juce::File& copy)
{
    for (int32_t i = 0; i < factorywavetables::count; ++i)
        if (! copy.getChildFile (factorywavetables::fileNameOf (i)).existsAsFile())
            return false;
    return true;
}
} // namespace

bool writeFactoryWavetables (const juce::File& folder, juce::String& error)
{
    const juce::File copy (ORVANE_FACTORY_WAVETABLES_COPY);
    // A single missing file sends the whole set to writeSet, so files are copied only when every
    // one is present.
    if (! copyIsWhole (copy))
        return factorywavetables::writeSet (folder, error);

    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
    {
        error = "cannot create " + folder.getFullPathName();
        return false;
    }
    for (int32_t i = 0; i < factorywavetables::count; ++i)
    {
        const auto name = factorywavetables::fileNameOf (i);
        // The first failed copy stops the loop with an error naming the destination; files already
        // copied stay.
        if (! copy.getChildFile (name).copyFileTo (folder.getChildFile (name)))
        {
            error = "cannot write " + folder.getChildFile (name).getFullPathName();
            return false;
        }
    }
    return true;
}
} // namespace testsupport
