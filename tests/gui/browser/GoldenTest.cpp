/*
 * Renders three views over one fixed library and compares each snapshot with a stored golden
 * image: the browser page, the save-as dialog and the pop-up callout. The fixture writes six
 * presets across three banks, opens the page, selects the current preset and delivers pending
 * updates, so every test starts from the same state.
 */
#include "tests/gui/browser/BrowserTestSupport.h"

#include "gui/browser/OrvanePresetBrowserCallout.h"

namespace golden_test
{
namespace
{
using namespace browsertest;

// Three banks and six presets, one of them current and tagged.
struct BrowserGoldens : PageFixture
{
    void SetUp() override
    {
        librarytest::Preset tagged;
        tagged.tags = { "pad", "2010", "favorites" };
        tagged.author = "Studio";
        tagged.note = "Slow strings";
        write ("Factory", "Alpha", tagged);
        write ("Factory", "Arp");
        write ("My Sounds", "Bass One");
        write ("My Sounds", "Keys");
        write ("Pads", "Glass");
        write ("Pads", "Warm");
        open();
        page().getPresetList().selectCurrentPreset();
        deliver();
    }
};

TEST_F (BrowserGoldens, PatchesPage)
{
    // Clicks the second bank row. deliver() lets the resulting updates reach the page before the
    // snapshot is taken.
    input.click (*page().getBankList().getViewport().getRow (1), { 40.0f, 10.0f });
    deliver();
    expectMatchesGolden (guitest::snapshot (page()), "browser_patches_page");
}

TEST_F (BrowserGoldens, SaveAsDialogOverTheEditor)
{
    auto* dialog = new SaveAsDialog (&lib());
    host->show (dialog);
    deliver();
    dialog->nameEditor.setCaretVisible (false);   // it blinks
    deliver();
    expectMatchesGolden (guitest::snapshot (*host), "browser_save_as_dialog");
}

TEST_F (BrowserGoldens, PresetPopUp)
{
    OrvanePresetBrowserCallout callout (&editor);
    callout.setSize (351, 510);
    callout.getPresetList().selectCurrentPreset();
    // The callout is shown in a desktop window of its own at (1200, 40), apart from the editor's
    // window, and only the callout is snapshotted.
    guitest::DesktopHost window2 (callout, { 1200, 40 });
    deliver();
    expectMatchesGolden (guitest::snapshot (callout), "browser_preset_popup");
}
} // namespace
} // namespace golden_test
