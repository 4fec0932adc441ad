// Writes the three pages as they look on the blank preset into the build
// tree's golden-failures folder, for a person to look at; it checks nothing
// else, so it is disabled. Run it by hand:
//   scripts/with-display.sh build/tests/gui/editor/gui_editor_tests
//       --gtest_also_run_disabled_tests --gtest_filter='PageSnapshots.*'

#include "gui/editor/OrvaneControlPanel.h"
#include "gui/editor/OrvaneKeyboardPanel.h"
#include "gui/editor/OrvaneVoiceProgramPanel.h"
#include "tests/gui/editor/PagesTestSupport.h"
#include "tests/support/gui/ImageProbes.h"

#include <gtest/gtest.h>

namespace page_snapshot_test
{
namespace
{
class PageSnapshots : public pagetest::PagesFixture {};

TEST_F (PageSnapshots, DISABLED_WriteForReview)
{

    auto window = std::make_unique<guitest::HostPanel> (1069, 682);
    auto keyboard = std::make_unique<OrvaneKeyboardPanel> (&editor());
    auto voice = std::make_unique<OrvaneVoiceProgramPanel> (&editor());
    auto control = std::make_unique<OrvaneControlPanel> (&editor());
    keyboard->setBounds (7, 20, 1055, 202);
    voice->setBounds (7, 240, 1055, 202);
    control->setBounds (7, 460, 1055, 202);
    window->addAndMakeVisible (*keyboard);
    window->addAndMakeVisible (*voice);
    window->addAndMakeVisible (*control);
    show (window);
    editor().refreshAll();
    real.play ({ juce::MidiMessage::noteOn (1, 60, 0.8f), juce::MidiMessage::noteOn (1, 64, 0.8f) });
    deliver();

    auto folder = guitest::goldenFailureFolder();
    folder.createDirectory();
    juce::PNGImageFormat png;
    juce::FileOutputStream out (folder.getChildFile ("drawer_pages.png"));
    out.setPosition (0);
    out.truncate();
    png.writeImageToStream (guitest::snapshot (*window), out);
    hosts.clear();
}
} // namespace
} // namespace page_snapshot_test
