// The controls against the real processor: what they set reaches the store
// through the editor base, and a value put into the store comes back to them.

#include "app/OrvaneAudioProcessor.h"
#include "framework/ParameterManagerBaseInterface.h"
#include "gui/framework/OrvaneKnob.h"
#include "gui/framework/ZEKBPMEditor.h"
#include "gui/framework/ZEKComboBox.h"
#include "gui/framework/ZEKLoopSelection.h"
#include "gui/framework/ZEKSliderLabel.h"
#include "gui/framework/ZEKToggleButton.h"
#include "tests/support/gui/DesktopHost.h"
#include "tests/support/gui/InputDriver.h"
#include "tests/support/gui/RealProcessorFixture.h"

#include <functional>

namespace widgets_on_real_processor_test
{
namespace
{
// Parameter indices in the real processor's store that these tests drive.
constexpr int attack = 3;
constexpr int voices = 632;
constexpr int unisonVoices = 634;
constexpr int tempo = 637;

class WidgetsOnRealProcessor : public guitest::RealProcessorFixture
{
protected:
    // The processor's own parameter store, reached through its manager.
    ParameterManagerBaseInterface& store() { return *processor().getParameterManager(); }

    // The first parameter whose record passes the test, -1 when none does.
    int findParameter (const std::function<bool (const ParameterInfo&)>& test)
    {
        // Scans indices 0 to 699 and skips any with no info record.
        for (int i = 0; i < 700; ++i)
            if (auto* info = store().getParameterInfo (i))
                if (test (*info))
                    return i;
        return -1;
    }

    float stored (int index)
    {
        // Starts at -1, so if the call leaves v untouched, the result is -1.
        float v = -1.0f;
        store().getParameterNormalised (index, &v);
        return v;
    }

    void putIntoStore (int index, float value)
    {
        store().setParameterNormalised (index, value);
        // deliver() follows each write so the widgets have seen the change before the test checks
        // them.
        deliver();
    }

    guitest::InputDriver mouse;
};

TEST_F (WidgetsOnRealProcessor, AKnobDragMovesTheParameterAndAStoreChangeMovesTheKnob)
{
    OrvaneKnob knob ("attack", &editor(), attack, 3, false, juce::Colours::yellow);
    knob.placeAt (0, 0);
    putIntoStore (attack, 0.2f);
    // The knob must pick up the stored value without any input, within 0.006.
    EXPECT_NEAR (knob.getValue(), 0.2, 0.006);

    guitest::DesktopHost host (knob);
    // An upward drag of 25 pixels in 5 steps must raise the value, and the store must end with
    // exactly what the knob shows.
    mouse.drag (knob, { 18, 30 }, { 18, 5 }, 5);
    deliver();
    EXPECT_GT (stored (attack), 0.2f);
    EXPECT_NEAR (stored (attack), (float) knob.getValue(), 1.0e-6);

    putIntoStore (attack, 0.75f);
    EXPECT_NEAR (knob.getValue(), 0.75, 0.006);
}

TEST_F (WidgetsOnRealProcessor, AComboAndAToggleSetTheirParametersAndFollowTheStore)
{
    // A host-visible parameter with 3 to 8 steps for the combo, and one with exactly 2 steps for
    // the toggle.
    const int stepped = findParameter ([] (const ParameterInfo& p) { return p.numSteps >= 3.0f && p.numSteps <= 8.0f && p.hostVisible != 0; });
    const int toggleIndex = findParameter ([] (const ParameterInfo& p) { return p.numSteps == 2.0f && p.hostVisible != 0; });
    ASSERT_GE (stepped, 0);
    ASSERT_GE (toggleIndex, 0);

    ZEKComboBox box ("mode", &editor(), stepped);
    // Item ids run from 1 to numSteps, so the last id stores 1.0 and a stored 0 selects id 1.
    const int items = (int) store().getParameterInfo (stepped)->numSteps;
    for (int i = 1; i <= items; ++i)
        box.addItem (juce::String (i), i);
    box.setSelectedId (items, juce::sendNotificationSync);
    deliver();
    EXPECT_FLOAT_EQ (stored (stepped), 1.0f);
    putIntoStore (stepped, 0.0f);
    EXPECT_EQ (box.getSelectedId(), 1);

    ZEKToggleButton toggle ("switch", &editor(), toggleIndex);
    toggle.setSize (40, 20);
    // Off before the window opens, so the click must turn it on.
    putIntoStore (toggleIndex, 0.0f);
    guitest::DesktopHost host (toggle);
    mouse.click (toggle);
    deliver();
    EXPECT_FLOAT_EQ (stored (toggleIndex), 1.0f);
    EXPECT_TRUE (toggle.getToggleState());
    putIntoStore (toggleIndex, 0.0f);
    EXPECT_FALSE (toggle.getToggleState());
}

TEST_F (WidgetsOnRealProcessor, TheTempoBoxWritesTheTempoItself)
{
    // The tempo goes in as 120 through the normalised setter, and the box must show 120.
    putIntoStore (tempo, 120.0f);
    ZEKBPMEditor box (&editor(), tempo);
    box.setSize (33, 17);
    EXPECT_EQ (box.displayedValue, 120.0f);
    guitest::DesktopHost host (box);
    // Dragging 10 pixels up (from y 8 to -2) in 5 steps raises the tempo from 120 to 130, both in
    // the store and on the box.
    mouse.drag (box, { 5, 8 }, { 5, -2 }, 5);
    deliver();
    EXPECT_FLOAT_EQ (stored (tempo), 130.0f);
    EXPECT_FLOAT_EQ (box.displayedValue, 130.0f);
}

TEST_F (WidgetsOnRealProcessor, TheVoiceCountsFollowEachOtherThroughTheStore)
{
    ZEKSliderLabel count ("numvoice", &editor(), voices, -1);
    ZEKSliderLabel unison ("numunsion", &editor(), unisonVoices, voices);
    for (auto* l : { &count, &unison })
    {
        l->rangeMinimum = 1.0f;
        l->rangeMaximum = 32.0f;
        l->interval = 1.0f;
        l->limit = 32.0f;
        l->setSize (35, 17);
    }
    // On a 1 to 32 range with step 1, 7/31 maps to 1 + 7 = 8.
    putIntoStore (unisonVoices, 7.0f / 31.0f);
    EXPECT_EQ (unison.displayedValue, 8.0f);

    // Voices become 1 + 5 = 6, which caps the unison count at 6. The unison value is pulled down
    // to 6 and written back to the store as 5/31.
    putIntoStore (voices, 5.0f / 31.0f);
    EXPECT_EQ (unison.limit, 6.0f);
    EXPECT_EQ (unison.displayedValue, 6.0f);
    deliver();
    EXPECT_FLOAT_EQ (stored (unisonVoices), 5.0f / 31.0f);

    guitest::DesktopHost host (count);
    // An 8-pixel upward drag on the voice count must raise the stored voice count.
    mouse.drag (count, { 17, 8 }, { 17, 0 }, 8);
    deliver();
    EXPECT_GT (stored (voices), 5.0f / 31.0f);
}

TEST_F (WidgetsOnRealProcessor, TheLoopBracketMovesTheSequencersLoop)
{
    const int start = findParameter ([] (const ParameterInfo& p) { return p.identifier.endsWith ("LoopStart"); });
    const int end = findParameter ([] (const ParameterInfo& p) { return p.identifier.endsWith ("LoopEnd"); });
    ASSERT_GE (start, 0);
    ASSERT_GE (end, 0);
    // 4/15 and 7/15 put the loop on steps 4 and 7 of 0 to 15.
    putIntoStore (start, 4.0f / 15.0f);
    putIntoStore (end, 7.0f / 15.0f);

    ZEKLoopSelection bracket (juce::Colours::green, &editor(), start, end);
    bracket.setBounds (0, 0, 192, 11);
    EXPECT_EQ (bracket.startStep, 4);
    EXPECT_EQ (bracket.endStep, 7);

    guitest::DesktopHost host (bracket);
    // One drag from x 70 to 200, past the 192-pixel width, moves the whole bracket. Its length of
    // 3 is kept, so start lands on 12 and end on 15, which is stored as 1.0.
    mouse.drag (bracket, { 70, 5 }, { 200, 5 }, 1);
    deliver();
    EXPECT_FLOAT_EQ (stored (start), 12.0f / 15.0f);
    EXPECT_FLOAT_EQ (stored (end), 1.0f);

    // 0.5 of 15 is 7.5, and the bracket shows step 7.
    putIntoStore (start, 0.5f);
    EXPECT_EQ (bracket.startStep, 7);
}
} // namespace
} // namespace widgets_on_real_processor_test
