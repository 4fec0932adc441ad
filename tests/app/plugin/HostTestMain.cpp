// The test host's own main: JUCE's message manager lives on the main thread,
// as in a DAW, and every test runs there.
#include "tests/support/RunStatus.h"
#include "tests/support/XErrors.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Each test process gets library and settings folders of its own: the
// plug-in's instances scan and write them, and tests run side by side.
class PrivateFolders
{
public:
    PrivateFolders()
    {
        const char* tmp = std::getenv ("TMPDIR");
        std::string pattern = std::string (tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/orvane-host-XXXXXX";
        std::vector<char> name (pattern.begin(), pattern.end());
        name.push_back (0);
        if (mkdtemp (name.data()) == nullptr)
            return;
        root = name.data();
        std::filesystem::create_directory (root + "/data");
        std::filesystem::create_directory (root + "/config");
        setenv ("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
       #if defined(__SANITIZE_ADDRESS__)
        // The sanitizer build's plug-in editor draws without OpenGL: the GL
        // driver (Mesa under Xvfb) keeps caches it never frees and is
        // unloaded with them, out of reach of the leak check's suppressions.
        // The normal build draws through OpenGL.
        const auto product = root + "/data/ZEK/Orvane-2";
        std::filesystem::create_directories (product);
        if (auto* settings = std::fopen ((product + "/settings.xml").c_str(), "w"))
        {
            std::fputs ("<settings><VALUE name=\"opengl_disabled\" val=\"1\"/></settings>\n", settings);
            std::fclose (settings);
        }
       #else
        // The test display's OpenGL is Mesa's software renderer, which the
        // editor leaves alone unless asked.
        setenv ("ORVANE2_OPENGL_ON_SOFTWARE_RENDERER", "1", 1);
       #endif
    }

    ~PrivateFolders()
    {
        std::error_code ignored;
        if (! root.empty())
            std::filesystem::remove_all (root, ignored);
    }

private:
    std::string root;
};
} // namespace

int main (int argc, char** argv)
{
    // Before any X call: the plug-in's JUCE opens its own display connection
    // and may use it from its own message thread, as in a DAW.
    XInitThreads();
    // A DAW's toolkit sets an X error handler of its own; this host is not a JUCE application.
    testsupport::ignoreXErrors();

    const PrivateFolders folders;
    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        result = testsupport::exitStatusOf (RUN_ALL_TESTS());
    }
    return result;
}
