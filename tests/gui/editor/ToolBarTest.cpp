// The toolbar on the real library with three presets: its layout, the
// preset commands, the MIDI channel and learn switches and the meters.

#include "app/OrvaneAudioProcessor.h"
#include "engine/MidiMessageProcessor.h"
#include "engine/OrvaneSynthesizer.h"
#include "gui/editor/OrvaneMainPanel.h"
#include "gui/editor/OrvaneToolBar.h"
#include "gui/framework/MeterComponent.h"
#include "gui/framework/OrvaneKnob.h"
#include "gui/framework/OrvaneLabel.h"
#include "gui/framework/ZEK2dToggleButton.h"
#include "gui/framework/ZEKComboBox.h"
#include "gui/framework/ZEKPresetButton.h"
#include "presets/OrvanePresetManager.h"
#include "tests/gui/editor/ProductEditorFixture.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/gui/ImageProbes.h"
#include "tests/support/gui/InputDriver.h"
#include "tests/support/gui/GuiTestSeams.h"

#include <gtest/gtest.h>

namespace tool_bar_test
{
using editortest::ProductEditorFixture;

namespace
{
class ToolBar : public ProductEditorFixture
{
protected:
    void SetUp() override
    {
        start ({}, { "Alpha", "Beta", "Gamma" });
        show();
        librarytest::deliverQueued();
    }

    OrvaneToolBar& toolbar() { return mainPanel().getToolBar(); }

    // Returns the first toolbar child whose name matches exactly, so of two children sharing a
    // name only the earlier one is found. On a miss it records a non-fatal failure and returns the
    // toolbar itself, so the caller still gets a valid reference and the test goes on.
    juce::Component& child (const juce::String& name)
    {
        for (auto* c : toolbar().getChildren())
            if (c->getName() == name)
                return *c;
        ADD_FAILURE() << "no child " << name;
        return toolbar();
    }

    // Queued messages are delivered after the click so that library changes the click starts are
    // visible to the very next assertion.
    void click (const juce::String& name)
    {
        input.click (child (name));
        librarytest::deliverQueued();
    }

    juce::String shownName() { return guitest::toolBarPresetButton (toolbar()).getButtonText(); }
    // Gives "-" when the library has no current preset, so a comparison fails instead of
    // dereferencing null.
    juce::String currentName() { return library().getCurrentPreset() != nullptr ? library().getCurrentPreset()->name : "-"; }

    guitest::InputDriver input;
};
} // namespace

// Exact pixel bounds for each uniquely named child. The logo's box, x 15 to 175, deliberately
// spans "new" (115 to 150) and "save" (157 to 197); the next test checks the drawing stays clear
// of them. "master" and "Master" are separate children because lookup is case-sensitive.
TEST_F (ToolBar, ChildrenSitWhereTheLayoutPutsThem)
{
    const struct
    {
        const char* name;
        juce::Rectangle<int> bounds;
    } rows[] = {
        { "logo", { 15, 6, 160, 24 } },         { "new", { 115, 13, 35, 22 } },
        { "save", { 157, 13, 40, 22 } },        { "save as", { 201, 13, 60, 22 } },
        { "preset", { 330, 12, 349, 22 } },     { "prev", { 658, 14, 33, 11 } },
        { "next", { 658, 24, 33, 11 } },        { "midi learn", { 846, 12, 80, 22 } },
        { "master", { 937, 15, 65, 24 } },      { "Master", { 988, 6, 26, 26 } },
    };
    for (const auto& row : rows)
        EXPECT_EQ (child (row.name).getBounds(), row.bounds) << row.name;

    // The label and the combo share their name; the label comes first.
    int channelChildren = 0;
    // Walks every child, because child() would only ever return the first of the two "midi
    // channel" components.
    for (auto* c : toolbar().getChildren())
        if (c->getName() == "midi channel")
        {
            // In child order the first match is the label at (702, 15, 85, 22) and the second is
            // the combo at (786, 12, 53, 22).
            EXPECT_EQ (c->getBounds(), channelChildren == 0 ? juce::Rectangle<int> (702, 15, 85, 22)
                                                           : juce::Rectangle<int> (786, 12, 53, 22));
            ++channelChildren;
        }
    EXPECT_EQ (channelChildren, 2);

    EXPECT_EQ (guitest::toolBarLeftMeter (toolbar()).getBounds(), juce::Rectangle<int> (1022, 9, 40, 12));
    EXPECT_EQ (guitest::toolBarRightMeter (toolbar()).getBounds(), juce::Rectangle<int> (1022, 22, 40, 12));
    // The ten named rows, the two channel children and the two meters add up to the 14 children,
    // so nothing else may be added to the toolbar.
    EXPECT_EQ (toolbar().getNumChildComponents(), 14);   // the window, not the toolbar, says when there is no output
    EXPECT_EQ (guitest::toolBarMasterKnob (toolbar()).parameterIndex, 566);
    EXPECT_TRUE (guitest::toolBarPresetButton (toolbar()).getTriggeredOnMouseDown());
    // Seventeen items; the channel test below shows id 17 mapping to channel 16, with channel 0
    // reached after "all" is sent.
    EXPECT_EQ (guitest::toolBarChannelBox (toolbar()).getNumItems(), 17);
}

// The logo's box runs under "new" and "save"; its drawing must stop short of
// them, or it covers their words. Each snapshot is the component alone.
TEST_F (ToolBar, TheLogoDrawsNothingUnderTheButtonsLaidOverItsBox)
{
    auto& logo = child ("logo");
    const auto image = guitest::snapshot (logo);
    // lastLitColumn ends as the rightmost column with any alpha, in the logo's own coordinates. If
    // nothing is lit it stays at -1.
    int lastLitColumn = -1, litPixels = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                lastLitColumn = std::max (lastLitColumn, x);
                ++litPixels;
            }
    // Without this floor, a blank snapshot would pass the column checks trivially.
    EXPECT_GT (litPixels, 200);   // the mark is there at all
    for (const char* name : { "new", "save" })
    {
        // For "new" the overlap starts at 115 - 15 = 100, and for "save" at 157 - 15 = 142. Every
        // lit column must therefore lie below 100.
        const auto overlap = child (name).getBounds().getIntersection (logo.getBounds());
        // If a layout change removes the overlap, the column check below would prove nothing, so
        // the test stops here.
        ASSERT_FALSE (overlap.isEmpty()) << name;
        EXPECT_LT (lastLitColumn, overlap.getX() - logo.getX()) << name;
    }

    // And the mark's rows all lie inside the 24 rows shown.
    for (int x = 0; x < image.getWidth(); ++x)
    {
        // Transparent top and bottom rows show that the mark is not clipped by the 24-pixel
        // height.
        EXPECT_EQ (image.getPixelAt (x, 0).getAlpha(), 0) << x;
        EXPECT_EQ (image.getPixelAt (x, image.getHeight() - 1).getAlpha(), 0) << x;
    }
}

// A new sound has no file: "save" writes nothing and asks for a name, as
// "save as" does.
TEST_F (ToolBar, NewGivesAnUntitledPresetThatSaveAsksToName)
{
    EXPECT_EQ (shownName(), "Alpha");
    click ("new");
    EXPECT_EQ (currentName(), "untitled");
    EXPECT_TRUE (library().isCurrentPresetNew());
    EXPECT_EQ (shownName(), "untitled");

    // Collects every action message the toolbar broadcasts while the listener is attached.
    struct Heard : juce::ActionListener
    {
        void actionListenerCallback (const juce::String& message) override { messages.add (message); }
        juce::StringArray messages;
    } heard;
    toolbar().addActionListener (&heard);
    // Snapshot of the preset folder tree. Equality afterwards proves the save wrote nothing to
    // disk.
    const auto before = librarytest::treeOf (presetRoot.getFile());
    // Starting from zero overlays means the single overlay counted later must come from "save".
    ASSERT_EQ (mainPanel().getNumOverlays(), 0);
    click ("save");
    // Drains messages so the broadcast reaches the listener before it is detached.
    testsupport::drainMessages();
    toolbar().removeActionListener (&heard);

    EXPECT_EQ (librarytest::treeOf (presetRoot.getFile()), before);
    EXPECT_TRUE (library().isCurrentPresetNew());
    EXPECT_EQ (heard.messages, juce::StringArray ({ "open save as window" }));
    EXPECT_EQ (mainPanel().getNumOverlays(), 1);
}

TEST_F (ToolBar, AChangeShowsTheStarAndSaveRewritesTheFile)
{
    ASSERT_EQ (shownName(), "Alpha");
    // Changing the attack parameter marks the preset modified, which the button shows as a
    // trailing star.
    editor().setParameter (librarytest::attackParameter, 0.93f);
    librarytest::deliverQueued();
    EXPECT_EQ (shownName(), "Alpha*");

    const auto before = librarytest::treeOf (presetRoot.getFile());
    click ("save");
    EXPECT_EQ (shownName(), "Alpha");
    // A changed tree together with the star disappearing shows that the file was rewritten and the
    // modified flag was cleared.
    EXPECT_NE (librarytest::treeOf (presetRoot.getFile()), before);
}

// There is no wrap-around. Alpha plus prev stays Alpha, then next gives Beta and Gamma, a further
// next stays on Gamma, and prev gives Beta.
TEST_F (ToolBar, PrevOnTheFirstAndNextOnTheLastStayPut)
{
    ASSERT_EQ (currentName(), "Alpha");
    click ("prev");
    EXPECT_EQ (currentName(), "Alpha");
    click ("next");
    EXPECT_EQ (currentName(), "Beta");
    EXPECT_EQ (shownName(), "Beta");
    click ("next");
    click ("next");
    EXPECT_EQ (currentName(), "Gamma");
    click ("prev");
    EXPECT_EQ (currentName(), "Beta");
}

TEST_F (ToolBar, TheChannelReachesTheMidiProcessor)
{
    auto* midi = processor().getMidiProcessorObject();
    ASSERT_NE (midi, nullptr);

    // "all" was sent once after construction, asynchronously: a new editor's
    // notice overrides a channel set meanwhile.
    reopenEditor();
    // Channel 7 is set after reopening. The first drain delivers the new editor's pending "all",
    // which resets it to 0, and the second drain shows that nothing more arrives.
    midi->setMidiChannel (7);
    testsupport::drainMessages();
    EXPECT_EQ (midi->getMidiChannel(), 0);
    testsupport::drainMessages();
    EXPECT_EQ (midi->getMidiChannel(), 0);

    // The synchronous notification reaches the processor without draining. Id 17 selects channel
    // 16, so ids run one above the channel.
    guitest::toolBarChannelBox (toolbar()).setSelectedId (17, juce::sendNotificationSync);
    EXPECT_EQ (midi->getMidiChannel(), 16);
}

TEST_F (ToolBar, MidiLearnSwitchesLearningAndItsTextColour)
{
    auto* midi = processor().getMidiProcessorObject();
    auto& learn = guitest::toolBarLearnButton (toolbar());
    EXPECT_FALSE (learn.getToggleState());

    const auto yellow = juce::Colour (0xFFFED114);
    const auto grey = juce::Colour (0xFFB2B2B2);
    // Off state: the snapshot shows grey text and no yellow.
    auto image = guitest::snapshot (learn);
    EXPECT_EQ (guitest::countPixels (image, image.getBounds(), yellow, 8), 0);
    EXPECT_GT (guitest::countPixels (image, image.getBounds(), grey, 8), 0);

    // Each click flips both the button's toggle and the processor's learning flag. The text turns
    // yellow only while learning.
    click ("midi learn");
    EXPECT_TRUE (learn.getToggleState());
    EXPECT_TRUE (midi->isLearning());
    image = guitest::snapshot (learn);
    EXPECT_GT (guitest::countPixels (image, image.getBounds(), yellow, 8), 0);

    click ("midi learn");
    EXPECT_FALSE (midi->isLearning());
    image = guitest::snapshot (learn);
    EXPECT_EQ (guitest::countPixels (image, image.getBounds(), yellow, 8), 0);
}

TEST_F (ToolBar, TheMetersShowThePublishedLevelsAfterOneTick)
{
    EXPECT_TRUE (toolbar().isTicking());
    EXPECT_EQ (toolbar().getTickPeriodMs(), 100);

    // Silence publishes a level below zero: the meters stay empty.
    toolbar().displayTick();
    EXPECT_FLOAT_EQ (guitest::toolBarLeftMeter (toolbar()).level, 0.0f);

    // The blank sound plays a saw through the open filter.
    library().newPreset();
    librarytest::deliverQueued();
    // A note-on on channel 1, note 60, at full velocity. The 200 blocks of 64 samples (12,800
    // samples) give the level time to rise above zero.
    real->play ({ juce::MidiMessage::noteOn (1, 60, 1.0f) });
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer none;
    for (int i = 0; i < 200; ++i)
        processor().processBlock (buffer, none);

    float left = 0.0f, right = 0.0f;
    processor().getSynthesizerObject()->getLevelMeters (&left, &right);
    ASSERT_GT (left, 0.0f);
    toolbar().displayTick();
    // After one tick each meter holds the synthesizer's published level, clamped to the range 0 to
    // 1.
    EXPECT_FLOAT_EQ (guitest::toolBarLeftMeter (toolbar()).level, juce::jlimit (0.0f, 1.0f, left));
    EXPECT_FLOAT_EQ (guitest::toolBarRightMeter (toolbar()).level, juce::jlimit (0.0f, 1.0f, right));
    processor().releaseResources();
}

TEST_F (ToolBar, APresetNameClickOpensAFreshPopupRequestPerPress)
{
    auto& button = guitest::toolBarPresetButton (toolbar());
    // The button triggers on mouse-down, so the press alone counts one request and the release
    // adds none. The full click that follows makes it two.
    input.down (button, guitest::InputDriver::centreOf (button));
    EXPECT_EQ (OrvaneToolBar::TestSeam::presetPopupRequests (toolbar()), 1);   // on the press, not the release
    input.up (button, guitest::InputDriver::centreOf (button));
    input.click (button);
    EXPECT_EQ (OrvaneToolBar::TestSeam::presetPopupRequests (toolbar()), 2);
}
} // namespace tool_bar_test
