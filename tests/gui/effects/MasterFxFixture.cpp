/*
 * Implements the shared master-effect fixture. It holds a table of the nine effects' controls in
 * set-1 rows, built with small helpers that fix each kind's usual size and side. From that table
 * it derives the test parameters, their names and the zones each panel is expected to have.
 * PageFixture builds the page on the real processor with LFO 1's dot below it, switches slots
 * through the library, and makes real drags from the dot to a zone. expectedZones and zonesOf both
 * list the mix zone, then the out zone, then each control's three zones in table order, so tests
 * compare them index by index.
 */
#include "MasterFxFixture.h"

#include "gui/slots/OrvaneModKnob.h"

namespace masterfx
{
namespace
{
using K = Kind;

// Captions bind no parameter (−1) and keep the default input, side and sync.
Control cap (const char* text, juce::Rectangle<int> b) { return { K::caption, text, -1, b }; }
Control capLeft (const char* text, juce::Rectangle<int> b) { return { K::captionLeft, text, -1, b }; }
// Modulatable knobs are always 56 × 56 at (x, y), with their three zones on the given input and
// popup side.
Control mod (const char* name, int p, int x, int y, int input, int side) { return { K::modKnob, name, p, { x, y, 56, 56 }, input, side }; }
Control plain (const char* name, int p, juce::Rectangle<int> b) { return { K::plainKnob, name, p, b }; }
// Time sliders are 135 × 10, have no zones of their own (input −1), and carry the sync row that
// switches their texts.
Control timeSlider (const char* name, int p, int sync, int x, int y) { return { K::timeSlider, name, p, { x, y, 135, 10 }, -1, 0, sync }; }
// A zones row stands for three 11 × 11 zones. Only the first one's place is stored, and they
// always open their popup on side 2.
Control zones (int input, int x, int y) { return { K::zones, "", -1, { x, y, 11, 11 }, input, 2 }; }
Control toggle (int p, int x, int y) { return { K::syncToggle, "sync", p, { x, y, 35, 17 } }; }
Control shape (int p) { return { K::shapeSelector, "", p, { 9, 41, 35, 65 } }; }
} // namespace

const std::vector<Effect>& effects()
{
    // Each entry gives the display name, the mix and out rows, the mix and out inputs, and the
    // controls in the child order that follows the level columns. For example, the phaser's level
    // rows are 372 and 380.
    static const std::vector<Effect> table {
        { "phaser", 372, 380, 2, 3,
          { shape (373), toggle (379, 57, 59), cap ("stages", { -6, 126, 70, 12 }),
            { K::stageSelector, "Num Stage", 378, { 55, 124, 35, 18 } },
            cap ("sweep start", { 86, 31, 96, 10 }), mod ("Sweep Start", 375, 106, 48, 4, 2),
            cap ("amount", { 106, 127, 56, 10 }), mod ("Amount", 374, 106, 144, 5, 1),
            cap ("rate", { 191, 31, 56, 10 }), { K::syncKnob, "Rate", 377, { 191, 48, 56, 56 }, 6, 2, 379 },
            cap ("resonance", { 172, 127, 96, 10 }), plain ("Resonance", 376, { 201, 144, 36, 36 }) } },
        { "reverb", 381, 387, 4, 5,
          { cap ("pre delay", { 6, 31, 59, 20 }), plain ("Pre Delay", 382, { 19, 55, 31, 31 }),
            cap ("diffuse", { 73, 31, 51, 20 }), plain ("Diffuse", 383, { 83, 55, 31, 31 }),
            cap ("size", { 168, 27, 56, 20 }), mod ("Size", 384, 168, 49, 6, 2),
            cap ("input lo", { 7, 120, 56, 20 }), plain ("Input Low", 388, { 19, 144, 31, 31 }),
            cap ("input hi", { 71, 120, 56, 20 }), plain ("Input High", 389, { 83, 144, 31, 31 }),
            cap ("reverb lo", { 135, 120, 56, 20 }), plain ("Reverb Low", 385, { 147, 144, 31, 31 }),
            cap ("reverb hi", { 199, 120, 56, 20 }), plain ("Reverb High", 386, { 211, 144, 31, 31 }) } },
        { "echo", 390, 396, 4, 7,
          { toggle (395, 31, 63), cap ("time", { 109, 46, 135, 16 }), timeSlider ("Time", 393, 395, 109, 65),
            zones (2, 156, 83), cap ("feedback", { 18, 126, 60, 11 }), mod ("Feedback", 394, 20, 144, 3, 1),
            cap ("low cut", { 107, 127, 56, 10 }), mod ("Low Cut", 391, 107, 144, 5, 1),
            cap ("high cut", { 194, 126, 56, 12 }), mod ("High Cut", 392, 194, 144, 6, 1) } },
        { "double echo", 397, 404, 7, 8,
          { toggle (403, 31, 63), capLeft ("time 1", { 107, 42, 56, 16 }), timeSlider ("Time 1", 398, 403, 109, 59),
            zones (2, 155, 43), capLeft ("time 2", { 107, 86, 135, 16 }), timeSlider ("Time 2", 399, 403, 109, 73),
            zones (3, 155, 87), cap ("feedback", { 18, 126, 60, 11 }), mod ("Feedback", 400, 20, 144, 4, 1),
            cap ("low cut", { 107, 127, 56, 10 }), mod ("Low Cut", 401, 107, 144, 5, 1),
            cap ("high cut", { 194, 126, 56, 12 }), mod ("High Cut", 402, 194, 144, 6, 1) } },
        { "ping pong echo", 405, 412, 7, 8,
          { toggle (411, 31, 63), capLeft ("ping", { 107, 42, 56, 16 }), timeSlider ("Ping", 407, 411, 109, 59),
            zones (2, 155, 43), capLeft ("pong", { 107, 86, 135, 16 }), timeSlider ("Pong", 406, 411, 109, 73),
            zones (3, 155, 87), cap ("feedback", { 18, 126, 60, 11 }), mod ("Feedback", 408, 20, 144, 4, 1),
            cap ("low cut", { 107, 127, 56, 10 }), mod ("low", 409, 107, 144, 6, 1),
            cap ("high cut", { 194, 126, 56, 12 }), mod ("high", 410, 194, 144, 5, 1) } },
        { "chorus", 413, 421, 4, 5,
          { shape (416), toggle (417, 57, 59), cap ("rate", { 8, 127, 96, 10 }),
            { K::syncKnob, "Rate", 414, { 28, 144, 56, 56 }, 2, 1, 417 },
            cap ("depth", { 88, 31, 96, 12 }), mod ("Depth", 415, 108, 48, 3, 2),
            cap ("feedback", { 96, 126, 80, 11 }), plain ("Feedback", 418, { 118, 144, 36, 36 }),
            cap ("delay time", { 178, 31, 76, 12 }), plain ("Delay Time", 419, { 198, 48, 36, 36 }),
            cap ("spread", { 178, 127, 76, 10 }), plain ("Spread", 420, { 198, 144, 36, 36 }) } },
        { "panner", 422, 424, 3, 4,
          { cap ("pan", { 147, 70, 56, 12 }), { K::bipolarKnob, "Pan", 423, { 147, 87, 56, 56 }, 2, 2 } } },
        { "bucket delay", 425, 429, 4, 5,
          { toggle (428, 31, 63), cap ("time", { 109, 46, 135, 16 }), timeSlider ("Time", 426, 428, 109, 65),
            zones (2, 156, 83), cap ("feedback", { 145, 126, 60, 11 }), mod ("Feedback", 427, 147, 144, 3, 1) } },
        { "tube distortion", 430, 435, 6, 7,
          { cap ("drive", { 109, 46, 135, 16 }), { K::driveSlider, "Drive", 431, { 109, 65, 135, 10 } },
            zones (2, 156, 83), cap ("crunch", { 20, 127, 56, 10 }), mod ("Crunch", 432, 20, 144, 3, 1),
            cap ("low cut", { 107, 127, 56, 10 }), mod ("Low Cut", 433, 107, 144, 4, 1),
            cap ("high cut", { 194, 126, 56, 12 }), mod ("High Cut", 434, 194, 144, 5, 1) } },
    };
    return table;
}

std::vector<SetEffect> allSetEffects()
{
    std::vector<SetEffect> all;
    // Three sets times nine effects gives 27 cases, set-major.
    for (int set = 0; set < 3; ++set)
        for (int k = 0; k < 9; ++k)
            all.push_back ({ set, k });
    return all;
}

std::string setEffectName (const ::testing::TestParamInfo<SetEffect>& info)
{
    // Spaces become underscores because gtest parameter names allow only letters, digits and
    // underscores. For example, set index 1 with "ping pong echo" gives "set2_ping_pong_echo".
    auto name = juce::String ("set") + juce::String (info.param.set + 1) + "_"
                + juce::String (effects()[(size_t) info.param.effect].name).replaceCharacter (' ', '_');
    return name.toStdString();
}

std::string ZoneKey::text() const
{
    return "input " + std::to_string (input) + " slot " + std::to_string (slot) + " side " + std::to_string (side);
}

std::vector<ZoneKey> expectedZones (const Effect& effect)
{
    // The two level zones have one slot each (slot 0) on side 1. Every knob kind and every zones
    // row adds slots 0 to 2 on its own input and side. Echo, for example, gives 2 + 4 × 3 = 14
    // keys.
    std::vector<ZoneKey> keys { { effect.mixInput, 0, 1 }, { effect.outInput, 0, 1 } };
    for (const auto& c : effect.controls)
        if (c.kind == Kind::modKnob || c.kind == Kind::bipolarKnob || c.kind == Kind::syncKnob || c.kind == Kind::zones)
            for (int i = 0; i < 3; ++i)
                keys.push_back ({ c.input, i, c.side });
    return keys;
}

std::vector<ConnectionTarget*> zonesOf (juce::Component& panel)
{
    std::vector<ConnectionTarget*> found;
    for (auto* child : panel.getChildren())
    {
        // A bare zone is taken as it is. A mod knob contributes its targets in slot order, which
        // matches the three keys expectedZones adds per knob.
        if (auto* zone = dynamic_cast<ConnectionTarget*> (child))
            found.push_back (zone);
        else if (auto* knob = dynamic_cast<OrvaneModKnob*> (child))
            for (int i = 0; i < knob->numTargets; ++i)
                found.push_back (knob->targets[(size_t) i]);
    }
    return found;
}

void PageFixture::buildPage()
{
    main = std::make_unique<guitest::StandInMainPanel> (1060, 260);
    page = std::make_unique<OrvaneMasterFxPanel> (&editor());
    main->addAndMakeVisible (*page);
    page->setBounds (0, 0, 1055, 202);
    // Only LFO 1's pin 0 is offered as a source, which hasLfoConnection then looks for.
    sources = std::make_unique<guitest::SourcesPanel> (editor(), std::vector<guitest::SourcesPanel::Output> { { lfo1, 0 } });
    main->addAndMakeVisible (*sources);
    sources->setTopLeftPosition (0, 215);
    // Refreshes the controls from the current parameters before the host puts the panel on the
    // desktop.
    editor().refreshAll();
    // Created last, so the whole tree is complete when it appears and real mouse events can reach
    // it.
    host = std::make_unique<guitest::DesktopHost> (*main);
}

void PageFixture::TearDown()
{
    // A drag that is still running is allowed to end before the components it may refer to are
    // destroyed. The rest is torn down in reverse order of building.
    if (main != nullptr)
        guitest::waitForDragEnd (*main);
    host.reset();
    sources.reset();
    page.reset();
    main.reset();
    // Flushes whatever the teardown left pending.
    deliver();
}

OrvaneModuleComponent& PageFixture::choose (int set, int k, bool on)
{
    // Slot ids start at 17, so set index 0 is slot 17.
    library().setSlotKind (firstSlotId + set, k);
    library().setSlotState (firstSlotId + set, on);
    // Lets the slot receive the library's change, so the wanted panel is shown before it is
    // returned.
    deliver();
    auto* shown = slot (set).getShownPanel();
    EXPECT_EQ (shown, slot (set).panels[k]);
    return *slot (set).panels[k];
}

void PageFixture::dropOn (ConnectionTarget& zone)
{
    auto& dot = sources->source (lfo1);
    // Moves onto the dot, presses, drags in three steps to the zone's centre and releases there.
    // These are the same events a user's drag would produce.
    mouse.move (dot, guitest::InputDriver::centreOf (dot));
    mouse.down (dot, guitest::InputDriver::centreOf (dot));
    mouse.dragTo (zone, guitest::InputDriver::centreOf (zone), 3);
    mouse.up (zone, guitest::InputDriver::centreOf (zone));
    // Waits for the drag to finish. deliver() then passes the new connection on before callers
    // read it.
    EXPECT_TRUE (guitest::waitForDragEnd (*main));
    deliver();
}

bool PageFixture::hasLfoConnection (int module, int input, int slotIndex)
{
    // Only a connection from LFO 1's pin 0 counts, so connections from other sources never satisfy
    // the check.
    for (const auto& k : guitest::connectionsOf (synth()))
        if (k.module == module && k.input == input && k.slot == slotIndex && k.source == lfo1 && k.pin == 0)
            return true;
    return false;
}
} // namespace masterfx
