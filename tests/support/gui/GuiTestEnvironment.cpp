/*
 * A test-framework environment for programs that link the GUI harness. SetUp points the XDG data
 * and config homes at fresh folders inside a temporary folder, ignores X errors and installs the
 * product look-and-feel as the default. TearDown undoes this in reverse. lookAndFeel is shared
 * with installedLookAndFeel and is set only between SetUp and TearDown.
 */
#include "tests/support/gui/GuiTestEnvironment.h"

#include "framework/ZEKFolders.h"
#include "gui/framework/OrvaneLookAndFeel.h"
#include "tests/support/gui/DesktopHost.h"
#include "tests/support/FactoryWavetableCopy.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XErrors.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace guitest
{
namespace
{
juce::LookAndFeel* lookAndFeel = nullptr;

class GuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        folder = std::make_unique<testsupport::TempFolder>();
        const auto data = folder->getFile().getChildFile ("data");
        const auto config = folder->getFile().getChildFile ("config");
        data.createDirectory();
        // Files written under these XDG homes land in the temporary folder and are removed with it
        // in TearDown.
        config.createDirectory();
        ::setenv ("XDG_DATA_HOME", data.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);

        testsupport::ignoreXErrors();

        // As the product editor does: installed before any widget is built.
        lookAndFeel = new OrvaneLookAndFeel();
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel);
    }

    void TearDown() override
    {
        // The harness's activation window is closed before the look-and-feel is removed and
        // deleted.
        closeActivationWindow();
        // JUCE asserts when a look-and-feel still in use is deleted.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        delete lookAndFeel;
        lookAndFeel = nullptr;
        folder.reset();
    }

private:
    std::unique_ptr<testsupport::TempFolder> folder;
};
} // namespace

::testing::Environment* makeGuiEnvironment()
{
    return new GuiEnvironment();
}

juce::LookAndFeel& installedLookAndFeel()
{
    jassert (lookAndFeel != nullptr);
    return *lookAndFeel;
}

juce::File dataHome()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}));
}

void ensureFactoryWavetables()
{
    // The flag is set before writing, so the wavetables are written at most once per process, and
    // a failed write is reported only once.
    static bool written = false;
    if (written)
        return;
    written = true;

    juce::String error;
    const auto folder = ZEKFolders::getInstance()->wavetablesFolder;
    EXPECT_TRUE (testsupport::writeFactoryWavetables (folder, error)) << error;
}
} // namespace guitest
