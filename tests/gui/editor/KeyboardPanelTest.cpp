// The keyboard page and its curve editor on the real processor: layout, the
// arpeggiator switch and fade, the curve resets, and the curve editor's
// geometry, drags, deferred writes and value bubble.

#include "gui/editor/KeyboardComponent.h"
#include "gui/editor/OrvaneKeyboardPanel.h"
#include "gui/slots/ModuleControlComponentSimple.h"
#include "gui/editor/ZEKKFEditor.h"
#include "gui/framework/ZEK3dButton.h"
#include "gui/framework/ZEKComponent.h"
#include "gui/framework/ZEKPopupDisplayComponent.h"
#include "tests/gui/editor/PagesTestSupport.h"
#include "tests/support/gui/ImageProbes.h"

#include <gtest/gtest.h>

namespace keyboard_panel_test
{
namespace
{
// This is the parameter index the tests below write and read as the arpeggiator's on switch; 0 is
// off and 1 is on.
constexpr int arpOn = 642;

// Counts the changes the editor fans out for one parameter.
class ChangeCounter : public ZEKGUIParameterListener
{
public:
    void refreshParameters() override {}
    // Counts every fanned-out change and keeps the last normalised value. That value is compared
    // with the dot's shown value after the deferred writes.
    void parameterChanged (int, float normalised, float) override { ++changes; last = normalised; }
    void midiLearnModeChanged (bool) override {}
    void midiCcAssigned (int, int, bool) override {}
    void midiCcRemoved (int, int, bool) override {}
    void refreshMidiCcAssignments() override {}
    int changes = 0;
    // The -1 stays only if no change ever arrived, since normalised values lie in 0 to 1.
    float last = -1.0f;
};

// The page in a window of the main panel's size, which also takes the value bubbles.
class KeyboardPageTest : public pagetest::PagesFixture
{
protected:
    OrvaneKeyboardPanel& makePage()
    {
        // The host panel has the main panel's size. The page goes at (7, 470) inside it, and the
        // bubbles are parented to the host, which the bubble test checks.
        mainPanel = std::make_unique<guitest::HostPanel> (1069, 682);
        page = std::make_unique<OrvaneKeyboardPanel> (&editor());
        page->setBounds (7, 470, 1055, 202);
        mainPanel->addAndMakeVisible (*page);
        page->setValuePopupParent (true, mainPanel.get());
        show (mainPanel);
        // refreshAll and a delivery let the page take up the values already in the store, such as
        // a switch put there before makePage, before any test inspects it.
        editor().refreshAll();
        deliver();
        return *page;
    }

    // This dereferences the page's curve editor unchecked, so makePage must have run first.
    ZEKKFEditor& curves() { return *page->getCurveEditor(); }

    juce::Point<float> dot (int curve, int point)
    {
        // Returns the point's pixel position, px and py, which is where a mouse press picks that
        // dot.
        const auto& p = curves().getPoint (curve, point);
        return { p.px, p.py };
    }

    juce::MouseEvent eventAt (juce::Component& target, juce::Point<float> position)
    {
        // This builds a left-button event by hand, so the editor's mouse handlers can be called
        // directly. The test then sends many drags with no message delivery between them.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                                 juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target,
                                 juce::Time::getCurrentTime(), position, juce::Time::getCurrentTime(), 1, true);
    }

    // Members are destroyed in reverse order, so the page goes before the host panel that holds it
    // as a child.
    std::unique_ptr<guitest::HostPanel> mainPanel;
    std::unique_ptr<OrvaneKeyboardPanel> page;
};

TEST_F (KeyboardPageTest, ChildBounds)
{
    auto& p = makePage();
    struct Row { const char* name; juce::Rectangle<int> bounds; };
    for (const auto& r : { Row { "Mode", { 80, 41, 77, 18 } }, Row { "Rate", { 85, 65, 147, 11 } },
                           Row { "length", { 85, 90, 147, 11 } }, Row { "Shift", { 85, 115, 147, 11 } },
                           Row { "Swing", { 85, 140, 147, 11 } }, Row { "On", { 86, 165, 35, 17 } },
                           Row { "sync", { 120, 165, 35, 17 } }, Row { "Glide 1", { 827, 104, 36, 36 } },
                           Row { "Pitch Wheel Amt", { 979, 104, 36, 36 } }, Row { "keyb 1", { 810, 40, 70, 14 } },
                           Row { "bend range", { 974, 85, 46, 14 } } })
    {
        SCOPED_TRACE (r.name);
        auto* child = pagetest::findChild (p, r.name);
        ASSERT_NE (child, nullptr);
        EXPECT_EQ (child->getBounds(), r.bounds);
    }
    // The curve editor is 4 pixels wider than the keyboard and starts 1 pixel left of it, so the
    // dots can sit over the keys.
    EXPECT_EQ (p.getKeyboard()->getBounds(), juce::Rectangle<int> (260, 152, 525, 55));
    EXPECT_EQ (p.getCurveEditor()->getBounds(), juce::Rectangle<int> (259, 0, 529, 150));
    EXPECT_EQ (p.getArpeggiatorHeader()->getBounds(), juce::Rectangle<int> (49, 2, 165, 25));
    EXPECT_EQ (p.getResetButton (0)->getBounds(), juce::Rectangle<int> (829, 163, 35, 17));
    EXPECT_EQ (p.getResetButton (1)->getBounds(), juce::Rectangle<int> (905, 163, 35, 17));
    EXPECT_EQ (p.getKeyboard()->getKeyWidth(), 7.0f);
}

// Both header strips are built named "Name" and then titled.
TEST_F (KeyboardPageTest, HeaderStripsAreNamedAsBuiltAndTitled)
{
    auto& p = makePage();
    std::vector<std::pair<juce::String, juce::String>> headers;
    for (auto* child : p.getChildren())
        if (auto* strip = dynamic_cast<ModuleControlComponentSimple*> (child))
            headers.emplace_back (strip->getName(), strip->title);
    EXPECT_EQ (headers, (std::vector<std::pair<juce::String, juce::String>> { { "Name", "arpeggiator" },
                                                                              { "Name", "keyboard follow" } }));
}

// The keyboard-follow section in construction order: each output's drag
// source comes right after its caption.
TEST_F (KeyboardPageTest, EachDragSourceFollowsItsCaption)
{
    auto& p = makePage();
    const auto& children = p.getChildren();
    // The index must exist, because the names after the curve editor are read relative to it.
    const int editorIndex = children.indexOf (p.getCurveEditor());
    ASSERT_GE (editorIndex, 0);
    juce::StringArray after;
    // The +2 skips the curve editor itself and the keyboard-follow header strip. The empty name is
    // the one unnamed control in the second output's row.
    for (int i = editorIndex + 2; i < children.size(); ++i)   // past the section's header strip
        after.add (children[i]->getName());
    EXPECT_EQ (after, juce::StringArray ({ "keyb 1", "keyboard follow 0", "glide 1", "Glide 1", "reset",
                                           "keyb 2", "keyboard follow 1", "glide 2", "", "reset",
                                           "velocity", "keyboard follow 3", "bend range", "Pitch Wheel Amt" }));
}

TEST_F (KeyboardPageTest, TheSwitchWritesTheParameterAndFadesInTwoTicks)
{
    putIntoStore (arpOn, 0.0f);
    auto& p = makePage();

    // The "buttonOn" action starts the fade from alpha 0. Each timer tick adds 0.5, so two ticks
    // reach 1 and end the fade. The parameter is stored only after a delivery.
    p.actionListenerCallback ("buttonOn");
    EXPECT_EQ (p.getArpAlpha(), 0.0f);
    EXPECT_TRUE (p.isArpFading());
    p.timerCallback();
    EXPECT_EQ (p.getArpAlpha(), 0.5f);
    p.timerCallback();
    EXPECT_EQ (p.getArpAlpha(), 1.0f);
    EXPECT_FALSE (p.isArpFading());
    deliver();
    EXPECT_EQ (stored (arpOn), 1.0f);

    p.actionListenerCallback ("buttonOff");
    EXPECT_EQ (p.getArpAlpha(), 1.0f);
    p.timerCallback();
    EXPECT_EQ (p.getArpAlpha(), 0.5f);
    p.timerCallback();
    EXPECT_EQ (p.getArpAlpha(), 0.0f);
    EXPECT_FALSE (p.isArpFading());
    deliver();
    EXPECT_EQ (stored (arpOn), 0.0f);

    // An empty action matches neither switch word and starts no fade.
    p.actionListenerCallback ("");
    EXPECT_FALSE (p.isArpFading());
}

TEST_F (KeyboardPageTest, AClickOnTheHeaderSwitchTurnsTheArpeggiatorOn)
{
    putIntoStore (arpOn, 0.0f);
    auto& p = makePage();
    mouse.click (*p.getArpeggiatorHeader()->enableButton);
    deliver();
    EXPECT_EQ (stored (arpOn), 1.0f);
    EXPECT_TRUE (p.getArpeggiatorHeader()->enableButton->getToggleState());
    // The fade runs on the page's real timer here, so the test pumps messages until it ends rather
    // than calling the callback by hand.
    testsupport::pumpMessages ([&] { return ! p.isArpFading(); }, 10000);
    EXPECT_EQ (p.getArpAlpha(), 1.0f);
}

TEST_F (KeyboardPageTest, AChangeFromOutsideSwitchesAtOnceButLeavesARunningFadeToItsTimer)
{
    putIntoStore (arpOn, 1.0f);
    auto& p = makePage();
    ASSERT_EQ (p.getArpAlpha(), 1.0f);

    // A store change from outside sets the alpha, the toggle and the controls' enabled flags at
    // once, with no fade.
    putIntoStore (arpOn, 0.0f);
    EXPECT_EQ (p.getArpAlpha(), 0.0f);
    EXPECT_FALSE (p.getArpeggiatorHeader()->enableButton->getToggleState());
    for (auto* c : p.getArpeggiatorControls())
        EXPECT_FALSE (dynamic_cast<ZEKComponent*> (c)->moduleEnabled) << c->getName();

    // With a fade already running, a change to on enables the controls but leaves alpha at 0 for
    // the timer to move.
    p.startArpFade (true);
    p.parameterChanged (arpOn, 1.0f, 1.0f);
    EXPECT_EQ (p.getArpAlpha(), 0.0f);
    for (auto* c : p.getArpeggiatorControls())
        EXPECT_TRUE (dynamic_cast<ZEKComponent*> (c)->moduleEnabled) << c->getName();

    // A NaN value must leave the toggle as the previous change set it. The timer is stopped first
    // so that only the NaN change is tested.
    p.stopTimer();
    p.parameterChanged (arpOn, std::numeric_limits<float>::quiet_NaN(), 0.0f);
    EXPECT_TRUE (p.getArpeggiatorHeader()->enableButton->getToggleState());
}

TEST_F (KeyboardPageTest, OpeningWithTheArpeggiatorOffShowsItFadedButEnabled)
{
    // Unlike the outside change above, opening with the switch off dims the section to alpha 0 but
    // leaves every control enabled.
    putIntoStore (arpOn, 0.0f);
    auto& p = makePage();
    EXPECT_EQ (p.getArpAlpha(), 0.0f);
    EXPECT_FALSE (p.getArpeggiatorHeader()->enableButton->getToggleState());
    EXPECT_EQ (p.getArpeggiatorHeader()->titleButton->moduleAlpha, 0.0f);
    for (auto* c : p.getArpeggiatorControls())
    {
        EXPECT_TRUE (dynamic_cast<ZEKComponent*> (c)->moduleEnabled) << c->getName();
        EXPECT_EQ (dynamic_cast<ZEKComponent*> (c)->moduleAlpha, 0.0f) << c->getName();
    }
}

TEST_F (KeyboardPageTest, TheResetButtonsWriteTheirCurveToBothVoices)
{
    auto& p = makePage();
    // Parameters 575 to 615 are set to 0.3 first, so the test can see which ones a reset writes
    // and which it leaves alone.
    for (int i = 575; i <= 615; ++i)
        store().setParameterNormalised (i, 0.3f);
    deliver();

    mouse.click (*p.getResetButton (1));
    deliver();
    for (int point = 0; point < 5; ++point)
        for (int axis = 0; axis < 2; ++axis)
        {
            SCOPED_TRACE (juce::String (point) + "/" + juce::String (axis));
            // Reset button 1 writes curve 1's reset values to both of its voice indices, and curve
            // 0 keeps its 0.3.
            EXPECT_FLOAT_EQ (stored (ZEKKFEditor::noteVoiceIndex (1, point, axis)), ZEKKFEditor::resetValue (1, point, axis));
            EXPECT_FLOAT_EQ (stored (ZEKKFEditor::programVoiceIndex (1, point, axis)), ZEKKFEditor::resetValue (1, point, axis));
            EXPECT_FLOAT_EQ (stored (ZEKKFEditor::noteVoiceIndex (0, point, axis)), 0.3f);
        }
    EXPECT_FLOAT_EQ (stored (586), 0.5f);

    mouse.click (*p.getResetButton (0));
    deliver();
    // Resetting curve 0 gives a straight diagonal: X and Y of each point both become 0, 32, 64, 96
    // and 127 over 127. X sits at 575 + 2 * point and Y at 576 + 2 * point, and 596/597 hold the
    // second voice's copy.
    const float identity[5] = { 0.0f, 32.0f / 127.0f, 64.0f / 127.0f, 96.0f / 127.0f, 1.0f };
    for (int point = 0; point < 5; ++point)
    {
        EXPECT_FLOAT_EQ (stored (575 + 2 * point), identity[point]);
        EXPECT_FLOAT_EQ (stored (576 + 2 * point), identity[point]);
        EXPECT_FLOAT_EQ (stored (596 + 2 * point), identity[point]);
        EXPECT_FLOAT_EQ (stored (597 + 2 * point), identity[point]);
    }
}

TEST_F (KeyboardPageTest, DividersAndTheToggleBackground)
{
    auto& p = makePage();
    const auto image = guitest::snapshot (p);
    // Columns 252 and 797 are the black dividers either side of the keyboard area, and the columns
    // just outside them, 251 and 798, show the toggle background grey.
    EXPECT_TRUE (guitest::pixelIs (image, 252, 100, juce::Colours::black));
    EXPECT_TRUE (guitest::pixelIs (image, 797, 100, juce::Colours::black));
    EXPECT_TRUE (guitest::pixelIs (image, 251, 100, juce::Colour (0xFF242424)));
    EXPECT_TRUE (guitest::pixelIs (image, 798, 100, juce::Colour (0xFF242424)));
}

//==============================================================================
TEST (CurveEditorNames, NoteNames)
{
    struct Row { int note; const char* name; };
    // The octave number is note / 12 - 1, so note 0 is C-1 and note 60 is C4. Notes up to 131,
    // which is B9, still get a name; 132 and negative notes give an empty string.
    for (const auto& r : { Row { 0, "C-1" }, Row { 13, "C#0" }, Row { 60, "C4" }, Row { 64, "E4" }, Row { 63, "D#4" },
                           Row { 127, "G9" }, Row { 131, "B9" }, Row { 132, "" }, Row { -1, "" } })
        EXPECT_EQ (ZEKKFEditor::noteName (r.note), juce::String (r.name)) << r.note;
}

TEST_F (KeyboardPageTest, DotsSitOnTheirKeys)
{
    makePage();
    auto& e = curves();
    struct Row { int note; float px; };   // offsets 2, 8 and 4 by pitch class
    // Each expected x is the note's white-key x (note 36 is the 21st white key: 21 * 7 = 147),
    // plus its pitch-class offset, plus the 6-pixel margin.
    for (const auto& r : { Row { 36, 147 + 2 + 6 }, Row { 41, 168 + 2 + 6 }, Row { 40, 161 + 8 + 6 },
                           Row { 47, 189 + 8 + 6 }, Row { 37, 151 + 4 + 6 }, Row { 38, 154 + 4 + 6 } })
    {
        SCOPED_TRACE (r.note);
        // Storing (note + 0.5) / 127 puts the value mid-note, so it must resolve back to that same
        // whole note.
        putIntoStore (ZEKKFEditor::noteVoiceIndex (0, 1, 0), ((float) r.note + 0.5f) / 127.0f);
        EXPECT_EQ (e.getPoint (0, 1).xNote, (float) r.note);
        EXPECT_FLOAT_EQ (e.getPoint (0, 1).px, r.px);
    }

    putIntoStore (ZEKKFEditor::noteVoiceIndex (0, 2, 1), 1.0f);
    // Y at 1 sits 7 pixels below the top, and Y at 0 sits 7 pixels above the bottom. The end
    // points sit a third of a key in from the 6-pixel margins.
    EXPECT_FLOAT_EQ (e.getPoint (0, 2).py, 7.0f);
    putIntoStore (ZEKKFEditor::noteVoiceIndex (0, 2, 1), 0.0f);
    EXPECT_FLOAT_EQ (e.getPoint (0, 2).py, (float) e.getHeight() - 7.0f);
    EXPECT_FLOAT_EQ (e.getPoint (0, 0).px, 6.0f + 7.0f / 3.0f);
    EXPECT_FLOAT_EQ (e.getPoint (0, 4).px, 529.0f - 6.0f - 7.0f / 3.0f);
}

TEST_F (KeyboardPageTest, DragsKeepTheEndsAndTheOrderOfThePoints)
{
    makePage();
    curves().resetCurve (0);
    curves().resetCurve (1);
    // Curve 2's dots are moved away so that each press below picks curve 1's dot and not an
    // overlapping one.
    putIntoStore (ZEKKFEditor::noteVoiceIndex (1, 0, 1), 1.0f);   // curve 2's dots out of the way
    putIntoStore (ZEKKFEditor::noteVoiceIndex (1, 2, 1), 0.1f);
    auto& e = curves();

    // An end point changes only its Y.
    mouse.drag (e, dot (0, 0), { 100.0f, 50.0f });
    deliver();
    EXPECT_FLOAT_EQ (stored (575), 0.0f);
    EXPECT_FLOAT_EQ (stored (576), (float) e.yNoteForMouse (50.0f) / 127.0f);
    EXPECT_FLOAT_EQ (stored (597), stored (576));

    // A middle point dragged past its left neighbour stays a note right of it.
    mouse.drag (e, dot (0, 2), { 20.0f, dot (0, 2).y });
    deliver();
    EXPECT_EQ (e.getPoint (0, 2).xNote, 33.0f);
    EXPECT_FLOAT_EQ (stored (579), 33.0f / 127.0f);
    EXPECT_FLOAT_EQ (stored (600), 33.0f / 127.0f);

    // Above the plot is 127, at plot height + 7 and below is 0.
    EXPECT_EQ (e.yNoteForMouse (2.0f), 127);
    EXPECT_EQ (e.yNoteForMouse (e.getPlotHeight() + 7.0f), 0);
    EXPECT_EQ (e.yNoteForMouse (e.getPlotHeight() + 6.0f), 0);
    mouse.drag (e, dot (0, 3), { dot (0, 3).x, -20.0f });
    deliver();
    EXPECT_FLOAT_EQ (stored (582), 1.0f);
}

TEST_F (KeyboardPageTest, OverlappingDotsSelectCurveTwo)
{
    makePage();
    curves().resetCurve (0);
    curves().resetCurve (1);
    deliver();
    // Setting curve 1's first Y to 0.5 makes its dot coincide with curve 2's reset dot; the
    // assertion confirms they match before the press.
    putIntoStore (ZEKKFEditor::noteVoiceIndex (0, 0, 1), 0.5f);
    ASSERT_EQ (dot (0, 0), dot (1, 0));
    mouse.down (curves(), dot (0, 0));
    // On overlapping dots the press picks curve index 1, and the release clears the selection to
    // -1.
    EXPECT_EQ (curves().getSelectedCurve(), 1);
    EXPECT_EQ (curves().getSelectedPoint(), 0);
    mouse.up (curves(), dot (0, 0));
    EXPECT_EQ (curves().getSelectedCurve(), -1);
}

TEST_F (KeyboardPageTest, TheBubbleNamesThePointsNotes)
{
    makePage();
    curves().resetCurve (0);
    deliver();
    putIntoStore (ZEKKFEditor::noteVoiceIndex (1, 2, 1), 0.1f);   // curve 2's middle dot away

    mouse.down (curves(), dot (0, 2));
    auto* bubble = curves().getPopup();
    ASSERT_NE (bubble, nullptr);
    EXPECT_EQ (bubble->getParentComponent(), mainPanel.get());
    // The bubble counts points from 1, so index 2 shows as "Point 3". On the reset diagonal its X
    // and Y are both note 64, E4. Curve 2's reset Y for that point is 63, D#4.
    EXPECT_EQ (bubble->nameText, "Point 3 X E4");
    EXPECT_EQ (bubble->valueText, "Point 3 Y E4");
    mouse.up (curves(), dot (0, 2));
    // Releasing the mouse removes the bubble.
    EXPECT_EQ (curves().getPopup(), nullptr);

    curves().resetCurve (1);
    deliver();
    mouse.down (curves(), dot (1, 2));
    ASSERT_NE (curves().getPopup(), nullptr);
    EXPECT_EQ (curves().getPopup()->nameText, "Point 3 X E4");
    EXPECT_EQ (curves().getPopup()->valueText, "Point 3 Y D#4");
    mouse.up (curves(), dot (1, 2));
}

TEST_F (KeyboardPageTest, ManyDragEventsGiveOneWriteAndTheReleaseWritesTheLastStep)
{
    makePage();
    curves().resetCurve (0);
    curves().resetCurve (1);
    putIntoStore (ZEKKFEditor::noteVoiceIndex (1, 2, 1), 0.1f);   // curve 2's middle dot away
    ChangeCounter y, programY;
    editor().addParameterListener (ZEKKFEditor::noteVoiceIndex (0, 2, 1), &y);
    editor().addParameterListener (ZEKKFEditor::programVoiceIndex (0, 2, 1), &programY);

    auto& e = curves();
    const auto start = dot (0, 2);
    // The handlers are called directly, so all 50 drags arrive before any delivery. They must
    // merge into a single write per voice, and that write carries the dot's final shown value.
    e.mouseDown (eventAt (e, start));
    for (int i = 1; i <= 50; ++i)
        e.mouseDrag (eventAt (e, start.translated (0.0f, (float) -i)));
    deliver();
    EXPECT_EQ (y.changes, 1);
    EXPECT_EQ (programY.changes, 1);
    EXPECT_FLOAT_EQ (y.last, e.getPoint (0, 2).yNorm);

    // The release comes before the update could run: it is written all the same.
    e.mouseDrag (eventAt (e, start.translated (0.0f, -60.0f)));
    const float shown = e.getPoint (0, 2).yNorm;
    e.mouseUp (eventAt (e, start.translated (0.0f, -60.0f)));
    deliver();
    EXPECT_EQ (y.changes, 2);
    EXPECT_FLOAT_EQ (stored (ZEKKFEditor::noteVoiceIndex (0, 2, 1)), shown);
    EXPECT_FLOAT_EQ (stored (ZEKKFEditor::programVoiceIndex (0, 2, 1)), shown);

    // The counters are removed before they go out of scope at the end of the test.
    editor().removeParameterListener (ZEKKFEditor::noteVoiceIndex (0, 2, 1), &y);
    editor().removeParameterListener (ZEKKFEditor::programVoiceIndex (0, 2, 1), &programY);
}

TEST_F (KeyboardPageTest, EndPointsStayPinnedAndValuesOutsideTheRangeAreIgnored)
{
    makePage();
    auto& e = curves();
    // Writing 0.3 to point 0's X (575) and 0.2 to point 4's X (583) leaves the ends pinned at
    // notes 0 and 127.
    putIntoStore (575, 0.3f);
    putIntoStore (583, 0.2f);
    EXPECT_EQ (e.getPoint (0, 0).xNote, 0.0f);
    EXPECT_EQ (e.getPoint (0, 4).xNote, 127.0f);
    EXPECT_EQ (e.getPoint (0, 4).xNorm, 1.0f);

    e.setPointY (0, 2, true, 0.25f);
    const auto before = e.getPoint (0, 2);
    // Values below 0, above 1 and NaN are ignored on both axes: the point's stored X and Y and its
    // pixel y stay as before.
    for (float bad : { -0.1f, 1.5f, std::numeric_limits<float>::quiet_NaN() })
    {
        e.setPointX (0, 2, true, bad);
        e.setPointY (0, 2, true, bad);
        EXPECT_EQ (e.getPoint (0, 2).xNorm, before.xNorm);
        EXPECT_EQ (e.getPoint (0, 2).yNorm, before.yNorm);
        EXPECT_EQ (e.getPoint (0, 2).py, before.py);
    }
}
} // namespace
} // namespace keyboard_panel_test
