// JUCE scans the font folders when the first text is drawn. A file named in
// bytes that are not UTF-8 in one of them (a download, a copy from another
// system) crashed the application at start: JUCE's directory listing wrote
// past the buffer of the name. The scan runs once per process, so the editor
// is opened in a fresh process of this program that JUCE_FONT_PATH points at
// such a folder.

#include "tests/gui/editor/ProductEditorFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace hostile_font_folder_test
{
namespace
{
constexpr const char* childVariable = "ORVANE_FONT_FOLDER_CHILD";
constexpr const char* childTest = "HostileFontFolder.TheEditorOpensAndDrawsItsText";

class HostileFontFolder : public editortest::ProductEditorFixture
{
};
} // namespace

TEST_F (HostileFontFolder, TheEditorOpensOverAFolderWithNamesThatAreNotUtf8)
{
    testsupport::TempFolder fonts;
    const std::string tail (200, 'a');
    for (const std::string& name : { "\xc0\xaf" + tail + ".ttf", "\x80" + tail, "ab\xe2\x82" + tail + ".otf", "\xff\xfe" + tail })
    {
        FILE* f = std::fopen ((fonts.getFile().getFullPathName().toStdString() + "/" + name).c_str(), "w");
        ASSERT_NE (f, nullptr);
        std::fclose (f);
    }
    // A real font too, whose family shows the folder was scanned.
    ASSERT_TRUE (juce::File ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf").copyFileTo (fonts / "DejaVuSans.ttf"));

    juce::ChildProcess child;
    const juce::StringArray command { "/usr/bin/env", juce::String (childVariable) + "=1",
                                      "JUCE_FONT_PATH=" + fonts.getFile().getFullPathName(),
                                      juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                      juce::String ("--gtest_filter=") + childTest };
    ASSERT_TRUE (child.start (command));
    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (120000)) << output;
    EXPECT_EQ (child.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
}

// Run by the test above, over the hostile folder; run with its suite, over
// the system's fonts.
TEST_F (HostileFontFolder, TheEditorOpensAndDrawsItsText)
{
    start();
    show();
    const auto image = editor().createComponentSnapshot (editor().getLocalBounds());
    EXPECT_FALSE (image.isNull());

    if (juce::SystemStats::getEnvironmentVariable (childVariable, {}).isNotEmpty())
    {
        EXPECT_TRUE (juce::Font::findAllTypefaceNames().contains ("DejaVu Sans"))
            << juce::Font::findAllTypefaceNames().joinIntoString (", ");
    }
}
} // namespace hostile_font_folder_test
