// What a modulation drag does to the engine, gesture by gesture: real mouse
// events into the stand-in main panel's window, the real synthesizer, and
// the order of its add and remove reports.

#include "SlotsFixture.h"
#include "gui/slots/ConnectionDragDescription.h"
#include "tests/support/MessageManagerFixture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace drag_outcome_test
{
using guitest::ConnectionKey;

namespace
{
// A drag that is no modulation drag (a preset, a file).
class ForeignDragSource : public juce::Component
{
public:
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::grey); }
    // A drag starts only under a drag container and only while none is active, so the repeated
    // mouseDrag calls of one gesture start it once. Its description "Preset" is not a modulation
    // description, so the zones are expected to ignore it.
    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (auto* c = juce::DragAndDropContainer::findParentDragContainerFor (this); c != nullptr && ! c->isDragAndDropActive())
            c->startDragging ("Preset", this, juce::ScaledImage (juce::Image (juce::Image::ARGB, 8, 8, true)), false,
                              nullptr, &e.source);
    }
};

// Gives the text a log entry has for the verb and for the connection of source on slot at amount.
// key builds the same connection fields for the expected results, so lines and keys stay in step.
std::string line (const char* verb, int source, int slot, float amount)
{
    return std::string (verb) + " " + ConnectionKey { 41, 1, slot, source, 0, amount }.text();
}

ConnectionKey key (int source, int slot, float amount) { return { 41, 1, slot, source, 0, amount }; }

// Takes a copy and sorts it by slot, so comparing expected and actual connections does not depend
// on the order they are listed in.
std::vector<ConnectionKey> bySlot (std::vector<ConnectionKey> keys)
{
    std::sort (keys.begin(), keys.end(), [] (const ConnectionKey& a, const ConnectionKey& b) { return a.slot < b.slot; });
    return keys;
}

// Formats keys for the failure messages only.
std::string text (const std::vector<ConnectionKey>& keys)
{
    std::string s;
    for (auto& k : keys)
        s += "[" + k.text() + "] ";
    return s;
}

std::string text (const std::vector<std::string>& lines)
{
    std::string s;
    for (auto& l : lines)
        s += "\n  " + l;
    return s;
}

constexpr int env1 = 2;    // the blank preset's envelope 1 on slot 0: P
constexpr int lfo = 46;
constexpr float carriedAmount = 0.4f;

// The log lines for P leaving and coming back, which bracket every preview over slot 0 in the
// blank preset.
const std::string addP = line ("add", env1, 0, 1.0f);
const std::string removeP = line ("remove", env1, 0, 1.0f);

// blank keeps the preset's P; lfoOnSlot1 adds the LFO on slot 1 at carriedAmount on top of it;
// empty removes every level connection, P included.
enum class Start { blank, lfoOnSlot1, empty };

class DragOutcome;
// One gesture case: calls is the exact, ordered list of add and remove reports the engine must
// log, and result is the set of connections left afterwards, compared in slot order.
struct Row
{
    const char* name;
    Start start;
    std::function<void (DragOutcome&)> gesture;
    std::vector<std::string> calls;
    std::vector<ConnectionKey> result;
};

class DragOutcome : public SlotsFixture, public ::testing::WithParamInterface<Row>
{
public:
    struct Stop
    {
        juce::Component* target;
        juce::Point<float> at;
    };

    // A stop over a zone aims at its centre; the outside stop aims at an empty spot of the main
    // panel, off every zone.
    Stop over (int slot) { return { &zone (slot), centre (zone (slot)) }; }
    Stop outside() { return { &mainPanel(), emptySpot() }; }

    // Press on `from`, move through the stops, then release at the last one
    // (or press Escape there first).
    // A press on a connected zone opens its amount pop-up and blocks in its
    // loop: the moves then come from the step script inside it.
    void gesture (juce::Component& from, const std::vector<Stop>& stops, bool escape = false)
    {
        guitest::StepScript script;
        for (auto& s : stops)
            script.then ([this, s] { mouse.dragTo (*s.target, s.at, 4); });
        if (escape)
            script.then ([this] { guitest::pressEscapeDuringDrag (mainPanel(), mouse); });
        // stops.back() needs at least one stop, and every caller passes one. The release comes
        // after the optional Escape, so the drag is cancelled before the button goes up.
        script.then ([this, last = stops.back()] { mouse.up (*last.target, last.at); });

        // The pointer enters the starting component before the press, as a real mouse would.
        mouse.move (from, centre (from));
        // The script starts before the press because the press may block in the pop-up's loop;
        // started afterwards, its moves would not run until the press returned.
        script.start();
        mouse.down (from, centre (from));
        // finish reports whether every step ran; waitForDragEnd then confirms the drag has ended,
        // so the checks that follow see the settled state.
        EXPECT_TRUE (script.finish());
        EXPECT_TRUE (guitest::waitForDragEnd (mainPanel()));
    }

    // The own zone's drag starts with a small move inside it.
    Stop withinSlot1() { return { &zone (1), centre (zone (1)) + juce::Point<float> (3.0f, 0.0f) }; }
};

TEST_P (DragOutcome, CallsAndResult)
{
    const auto& row = GetParam();
    if (row.start == Start::lfoOnSlot1)
    {
        ASSERT_NE (connect (lfo, 0, 1, carriedAmount), nullptr);
    }
    if (row.start == Start::empty)
        removeAllLevelConnections();
    // Clearing after setup means the carried connection's own add is not logged, so the expected
    // calls start at the gesture itself.
    log->clear();

    row.gesture (*this);

    EXPECT_EQ (log->entries, row.calls) << "got:" << text (log->entries);
    EXPECT_EQ (bySlot (levelConnections()), bySlot (row.result)) << "got: " << text (levelConnections());

    // After every release no ring and no light remain (once the pointer
    // no longer hovers a connected zone, which rings its source).
    mouse.move (mainPanel(), emptySpot());
    for (auto& s : area->sourcesPanel->sources)
        EXPECT_FALSE (s->highlighted);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (zone (i).dropHighlight) << "zone " << i;
}

// A source hovering a zone previews by adding itself there, and over the occupied slot 0 it first
// removes P; leaving undoes both, and a release keeps them. A press on slot 1's connection removes
// it and re-adds it at carriedAmount (the pop-up), then removes it as the drag starts. Dropped on
// another zone it is added at 1.0, not at carriedAmount, while Escape or a return to slot 1
// restores it at carriedAmount. The programKeyFollow source's preview over slot 0 removes P and
// puts it back without adding itself.
const Row rows[] = {
    { "source_dropped_on_an_empty_zone", Start::blank,
      [] (DragOutcome& t) { t.gesture (t.source (lfo), { t.over (1) }); },
      { line ("add", lfo, 1, 1.0f) },
      { key (env1, 0, 1.0f), key (lfo, 1, 1.0f) } },
    { "source_dropped_on_p", Start::blank,
      [] (DragOutcome& t) { t.gesture (t.source (lfo), { t.over (0) }); },
      { removeP, line ("add", lfo, 0, 1.0f) },
      { key (lfo, 0, 1.0f) } },
    { "source_dragged_over_p_and_away", Start::blank,
      [] (DragOutcome& t) { t.gesture (t.source (lfo), { t.over (0), t.outside() }); },
      { removeP, line ("add", lfo, 0, 1.0f), line ("remove", lfo, 0, 1.0f), addP },
      { key (env1, 0, 1.0f) } },
    { "connection_moved_to_an_empty_zone", Start::lfoOnSlot1,
      [] (DragOutcome& t) { t.gesture (t.zone (1), { t.over (2) }); },
      { line ("remove", lfo, 1, carriedAmount), line ("add", lfo, 1, carriedAmount),
        line ("remove", lfo, 1, carriedAmount), line ("add", lfo, 2, 1.0f) },
      { key (env1, 0, 1.0f), key (lfo, 2, 1.0f) } },
    { "connection_moved_onto_p", Start::lfoOnSlot1,
      [] (DragOutcome& t) { t.gesture (t.zone (1), { t.over (0) }); },
      { line ("remove", lfo, 1, carriedAmount), line ("add", lfo, 1, carriedAmount),
        line ("remove", lfo, 1, carriedAmount), removeP, line ("add", lfo, 0, 1.0f) },
      { key (lfo, 0, 1.0f) } },
    { "connection_dropped_outside_every_zone", Start::lfoOnSlot1,
      [] (DragOutcome& t) { t.gesture (t.zone (1), { t.outside() }); },
      { line ("remove", lfo, 1, carriedAmount), line ("add", lfo, 1, carriedAmount),
        line ("remove", lfo, 1, carriedAmount) },
      { key (env1, 0, 1.0f) } },
    { "connection_out_and_back_onto_its_zone", Start::lfoOnSlot1,
      [] (DragOutcome& t) { t.gesture (t.zone (1), { t.outside(), t.over (1) }); },
      { line ("remove", lfo, 1, carriedAmount), line ("add", lfo, 1, carriedAmount),
        line ("remove", lfo, 1, carriedAmount), line ("add", lfo, 1, carriedAmount) },
      { key (env1, 0, 1.0f), key (lfo, 1, carriedAmount) } },
    { "escape_while_carrying_over_its_own_zone", Start::lfoOnSlot1,
      [] (DragOutcome& t) { t.gesture (t.zone (1), { t.withinSlot1() }, true); },
      { line ("remove", lfo, 1, carriedAmount), line ("add", lfo, 1, carriedAmount),
        line ("remove", lfo, 1, carriedAmount), line ("add", lfo, 1, carriedAmount) },
      { key (env1, 0, 1.0f), key (lfo, 1, carriedAmount) } },
    { "escape_while_carrying_over_p", Start::lfoOnSlot1,
      [] (DragOutcome& t) { t.gesture (t.zone (1), { t.over (0) }, true); },
      { line ("remove", lfo, 1, carriedAmount), line ("add", lfo, 1, carriedAmount),
        line ("remove", lfo, 1, carriedAmount), removeP, line ("add", lfo, 0, 1.0f),
        line ("remove", lfo, 0, 1.0f), addP, line ("add", lfo, 1, carriedAmount) },
      { key (env1, 0, 1.0f), key (lfo, 1, carriedAmount) } },
    { "escape_while_carrying_outside", Start::lfoOnSlot1,
      [] (DragOutcome& t) { t.gesture (t.zone (1), { t.outside() }, true); },
      { line ("remove", lfo, 1, carriedAmount), line ("add", lfo, 1, carriedAmount),
        line ("remove", lfo, 1, carriedAmount), line ("add", lfo, 1, carriedAmount) },
      { key (env1, 0, 1.0f), key (lfo, 1, carriedAmount) } },
    { "escape_during_a_source_drag_over_p", Start::blank,
      [] (DragOutcome& t) { t.gesture (t.source (lfo), { t.over (0) }, true); },
      { removeP, line ("add", lfo, 0, 1.0f), line ("remove", lfo, 0, 1.0f), addP },
      { key (env1, 0, 1.0f) } },
    { "refused_preview_dropped_on_p", Start::blank,
      [] (DragOutcome& t) { t.gesture (t.source (SlotsFixture::programKeyFollow), { t.over (0) }); },
      { removeP, addP },
      { key (env1, 0, 1.0f) } },
    { "source_across_three_empty_zones_without_dropping", Start::empty,
      [] (DragOutcome& t) { t.gesture (t.source (lfo), { t.over (0), t.over (1), t.over (2), t.outside() }); },
      { line ("add", lfo, 0, 1.0f), line ("remove", lfo, 0, 1.0f), line ("add", lfo, 1, 1.0f),
        line ("remove", lfo, 1, 1.0f), line ("add", lfo, 2, 1.0f), line ("remove", lfo, 2, 1.0f) },
      {} },
    { "same_source_in_two_slots", Start::blank,
      [] (DragOutcome& t)
      {
          // The second drag of the same source lands on slot 2 and leaves the first on slot 1, so
          // one source may sit in two slots.
          t.gesture (t.source (lfo), { t.over (1) });
          t.gesture (t.source (lfo), { t.over (2) });
      },
      { line ("add", lfo, 1, 1.0f), line ("add", lfo, 2, 1.0f) },
      { key (env1, 0, 1.0f), key (lfo, 1, 1.0f), key (lfo, 2, 1.0f) } },
    { "a_drag_with_another_description", Start::blank,
      [] (DragOutcome& t)
      {
          // The foreign source lives on this lambda's stack; gesture waits for the drag to end
          // before returning, so the drag no longer refers to it when it goes.
          ForeignDragSource foreign;
          foreign.setBounds (360, 110, 26, 26);
          t.mainPanel().addAndMakeVisible (foreign);
          t.gesture (foreign, { t.over (0), t.over (1) });
      },
      {},
      { key (env1, 0, 1.0f) } },
};

// Each instance is named after its row, so a failure names the gesture.
INSTANTIATE_TEST_SUITE_P (Gestures, DragOutcome, ::testing::ValuesIn (rows),
                          [] (const ::testing::TestParamInfo<Row>& info) { return std::string (info.param.name); });

//==============================================================================
using DragBadInput = SlotsFixture;

TEST_F (DragBadInput, ASourceThatVanishesMidDragLeavesNoPreviewBehind)
{
    // A source drag is held over slot 1, so its preview is in place: P plus the previewed LFO make
    // two connections.
    mouse.move (source (lfo), centre (source (lfo)));
    mouse.down (source (lfo), centre (source (lfo)));
    mouse.dragTo (zone (1), centre (zone (1)), 4);
    ASSERT_EQ (levelConnections().size(), 2u);

    // The panel holding the dot goes while the button is held.
    area->sourcesPanel.reset();
    // With its source gone, the drag ends by itself; the release afterwards falls on no drag.
    EXPECT_TRUE (guitest::waitForDragEnd (mainPanel()));
    mouse.up (zone (1), centre (zone (1)));

    // Only P remains: the preview was withdrawn when its source went, not kept as if dropped.
    EXPECT_EQ (levelConnections(), (std::vector<ConnectionKey> { key (env1, 0, 1.0f) }));
}

TEST_F (DragBadInput, ANullCarriedSourceOrAVanishedOneIsNotEntered)
{
    // A zone that carries nothing (its drag source cleared).
    ConnectionTarget& from = zone (2);
    // With no drag source the zone carries no connection, so a drag from it has nothing to enter.
    from.dragSource = nullptr;
    log->clear();

    // Each case calls the target's callbacks directly, with no drag running; the entry and the
    // drop must neither log nor mark the zone as dragged over.
    const juce::DragAndDropTarget::SourceDetails carried (juce::var (ConnectionDragDescription::target), &from, {});
    EXPECT_FALSE (zone (1).isInterestedInDragSource (carried));
    zone (1).itemDragEnter (carried);
    zone (1).itemDropped (carried);

    // A source description whose component is null, as when the source has been destroyed.
    const juce::DragAndDropTarget::SourceDetails vanished (juce::var (ConnectionDragDescription::source), nullptr, {});
    EXPECT_FALSE (zone (1).isInterestedInDragSource (vanished));
    zone (1).itemDragEnter (vanished);

    // A description string written here rather than taken from ConnectionDragDescription is
    // refused, even with a real source component.
    const juce::DragAndDropTarget::SourceDetails foreign (juce::var ("Connection Source "), &source (lfo), {});
    EXPECT_FALSE (zone (1).isInterestedInDragSource (foreign));

    // None of the calls above reached the engine.
    EXPECT_TRUE (log->entries.empty()) << text (log->entries);
    EXPECT_FALSE (zone (1).dragOver);
}
} // namespace
} // namespace drag_outcome_test
