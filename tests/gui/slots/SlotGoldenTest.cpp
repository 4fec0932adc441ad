// How a module slot looks: a slot switched on with its module menu arrow and
// a sub-preset name, one switched off, a single-title slot without a power
// symbol, and a lit header.

#include "tests/gui/slots/SlotTestSupport.h"
#include "tests/support/gui/ImageProbes.h"

namespace slottest
{
namespace slot_golden_test
{
namespace
{
using SlotGolden = SlotFixture;

TEST_F (SlotGolden, SlotsOnOffSingleAndLit)
{
    guitest::HostPanel board (400, 500);
    board.background = juce::Colour (0xFF0A0A0A);

    auto* e = &editor();
    ModuleSlot on (e, nullptr, 12, true, false), off (e, nullptr, 13, true, false), single (e, nullptr, 20, false, true),
        lit (e, nullptr, 14, true, false);
    auto addPanels = [e] (ModuleSlot& s, std::initializer_list<int> modules) {
        for (int m : modules)
            s.addModule (new RecordingPanel (e, m == 41 ? "output" : m == 3 ? "envelope" : m == 47 ? "lfo" : "panel",
                                             "menu", m, m != 41));
    };
    addPanels (on, { 3, 47, 52 });
    addPanels (off, { 4, 48, 53 });
    addPanels (single, { 41 });
    addPanels (lit, { 5, 49, 54 });

    int y = 10;
    for (auto* s : { &on, &off, &single, &lit })
    {
        s->setBounds (10, y, 380, 120);
        board.addAndMakeVisible (s);
        y += 122;
    }
    on.setActiveModule (0, true);
    on.panels[0]->subpresetButton->text = "soft pad";
    off.setActiveModule (1, false);
    single.setActiveModule (0, true);
    lit.setActiveModule (2, true);
    lit.header->titleButton->setState (juce::Button::buttonOver);

    expectMatchesGolden (guitest::snapshot (board), "slot_headers", guitest::GoldenTolerance { 3, 12 });
}
} // namespace
} // namespace slot_golden_test
} // namespace slottest
