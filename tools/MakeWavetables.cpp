// Writes the factory wavetable set.
//
//   orvane_wavetables --install [folder]
//       The set-up's step: writes the set into the folder (the user's
//       Wavetables folder by default) only when it is missing or holds no
//       ".wdf" file; a folder with tables of the user's is left as it is,
//       except that factory tables cut short are written again whole.
//   orvane_wavetables --write <folder>
//       Writes (or rewrites) the 64 files into the folder.
// The set is written whole or not at all; a failure is told on standard
// error, with exit status 1, and says what became of the folder (as it was,
// or the tables a failed undo left new). A repair that succeeded stays when
// the install then fails over a table of the user's.

#include "framework/ZEKFolders.h"
#include "tools/FactoryWavetables.h"

#include <cstdio>
#include <cstring>

namespace
{
// The product's folder under the application folders.
constexpr const char* productFolderName = "Orvane-2";

int usage (const char* program)
{
    std::fprintf (stderr, "usage: %s --install [folder]\n       %s --write <folder>\n", program, program);
    return 2;
}

// An absolute path as it is; any other joined to the working folder as text
// (getChildFile would read a leading "~" as a home folder).
juce::File folderArgument (const char* path)
{
    const auto text = juce::String::fromUTF8 (path);
    if (text.startsWithChar ('/'))
        return juce::File (text);
    return juce::File (juce::File::getCurrentWorkingDirectory().getFullPathName() + "/" + text);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc >= 2 && std::strcmp (argv[1], "--install") == 0 && argc <= 3)
    {
        const auto folder = argc == 3 ? folderArgument (argv[2])
                                      : ZEKFolders::getPlatformRoot (productFolderName).getChildFile ("Wavetables");
        juce::String message;
        const auto result = factorywavetables::install (folder, message);
        std::fprintf (result == factorywavetables::InstallResult::failed ? stderr : stdout, "%s\n", message.toRawUTF8());
        return result == factorywavetables::InstallResult::failed ? 1 : 0;
    }

    if (argc == 3 && std::strcmp (argv[1], "--write") == 0)
    {
        juce::String error;
        if (! factorywavetables::writeSet (folderArgument (argv[2]), error))
        {
            std::fprintf (stderr, "%s\n", error.toRawUTF8());
            return 1;
        }
        return 0;
    }

    return usage (argv[0]);
}
