// MIDI learn through the whole product editor: with "midi learn" switched on
// in the toolbar, every learnable control of every slot, page and bar shows
// one overlay per parameter it is bound to (host-visible ones only), and the
// flow from arming the Master knob's overlay to the mapping table and back.

#include "app/OrvaneAudioProcessor.h"
#include "engine/CCMapping.h"
#include "engine/MidiMessageProcessor.h"
#include "framework/ZEKFolders.h"
#include "framework/ZEKParameterChangeBroadcaster.h"
#include "gui/editor/DrawerPage.h"
#include "gui/editor/MidiCCEditor.h"
#include "gui/editor/AssignTargetComboBox.h"
#include "gui/editor/OrvaneControlPanel.h"
#include "gui/editor/OrvaneKeyboardPanel.h"
#include "gui/editor/OrvaneMainPanel.h"
#include "gui/editor/OrvaneToolBar.h"
#include "gui/editor/ZEKKFEditor.h"
#include "gui/effects/ZEKEQBase.h"
#include "gui/effects/ZEKFilterTypeSelectComponent.h"
#include "gui/effects/ZEKParamEQ.h"
#include "gui/effects/ZEKShelvingEQ.h"
#include "gui/framework/MidiLearnRemoveButton.h"
#include "gui/framework/MidiLearnToggleButton.h"
#include "gui/framework/OrvaneKnob.h"
#include "gui/framework/PanelSelector.h"
#include "gui/framework/ZEK2dToggleButton.h"
#include "gui/framework/ZEKComboBox.h"
#include "gui/framework/ZEKKnob.h"
#include "gui/framework/ZEKToggleButton.h"
#include "gui/slots/EnvelopeComponent.h"
#include "gui/slots/LFOWavetableSelector.h"
#include "gui/slots/ModuleSlot.h"
#include "gui/slots/OrvaneModSeq.h"
#include "gui/slots/ZEKWaveformSelectComponent.h"
#include "tests/gui/editor/ProductEditorFixture.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/gui/ImageProbes.h"
#include "tests/support/gui/InputDriver.h"
#include "tests/support/gui/GuiTestSeams.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace editor_learn_contract_test
{
using editortest::ProductEditorFixture;

namespace
{
constexpr int masterVolume = 566;
constexpr int arpeggiatorRate = 568;
constexpr int firstHiddenParameter = 575;
constexpr int numParameters = 650;

// The editor's registry of bound controls is protected: reached the way a
// derived class may reach it, without making one.
struct RegistryPeek : ZEKAudioProcessorEditor
{
    static ZEKParameterChangeBroadcaster& of (ZEKAudioProcessorEditor& editor)
    {
        return (editor.*(&RegistryPeek::getParameterListeners))();
    }
};

// The kinds of control that answer MIDI learn, with the parameters each
// learns for: a single control its own, an editor of several parameters the
// ones it draws (envelope A/D/S/R, sequencer steps, LFO phases, EQ bands).
// Parameters a control only listens to (a sync switch, a wave type shown,
// a loop range) belong to other controls. Null for any other listener.
struct Learnable
{
    const char* kind = nullptr;
    std::set<int> learns;
};

Learnable learnableKind (juce::Component* c)
{
    if (auto* k = dynamic_cast<ZEKKnob*> (c)) return { "knob or slider", { k->parameterIndex } };
    if (auto* t = dynamic_cast<ZEKToggleButton*> (c)) return { "toggle", { t->parameterIndex } };
    if (auto* b = dynamic_cast<ZEKComboBox*> (c)) return { "combo box", { b->parameterIndex } };
    if (auto* f = dynamic_cast<ZEKFilterTypeSelectComponent*> (c)) return { "filter type", { f->parameterIndex } };
    if (auto* w = dynamic_cast<ZEKWaveformSelectComponent*> (c)) return { "wave shape", { w->parameterIndex } };
    if (auto* e = dynamic_cast<EnvelopeComponent*> (c))
        return { "envelope", { e->attackIndex, e->decayIndex, e->sustainIndex, e->releaseIndex } };
    if (auto* q = dynamic_cast<OrvaneModSeq*> (c))
    {
        Learnable l { "sequencer", {} };
        for (int step = 0; step < OrvaneModSeq::numSteps; ++step)
            l.learns.insert (q->firstStepIndex + step);
        return l;
    }
    if (auto* lfo = dynamic_cast<LFOWavetableSelector*> (c))
        return { "lfo waves", { lfo->phaseParameter[0], lfo->phaseParameter[1] } };
    if (auto* eq = dynamic_cast<ZEKEQBase*> (c))
    {
        Learnable l { dynamic_cast<ZEKShelvingEQ*> (c) != nullptr ? "shelving eq" : "parametric eq", {} };
        for (int band = 0; band < 2; ++band)
            for (int index : { eq->frequencyIndex (band), eq->gainIndex (band), eq->widthIndex (band) })
                if (index >= 0)
                    l.learns.insert (index);
        return l;
    }
    return {};
}

// The learnable control an overlay lies on: its nearest such ancestor (an
// LFO display holds a fader with an overlay of its own).
juce::Component* ownerOf (juce::Component* overlay)
{
    for (auto* c = overlay->getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (learnableKind (c).kind != nullptr)
            return c;
    return nullptr;
}

struct Registration
{
    int index;
    juce::Component* control;
};

void collectOverlays (juce::Component& c, std::vector<MidiLearnToggleButton*>& found)
{
    for (auto* child : c.getChildren())
    {
        if (auto* overlay = dynamic_cast<MidiLearnToggleButton*> (child))
            found.push_back (overlay);
        collectOverlays (*child, found);
    }
}

class EditorLearnContract : public ProductEditorFixture
{
protected:
    void SetUp() override
    {
        // Tests that learn start without a mapping file.
        ZEKFolders::getInstance()->rootFolder.getChildFile (CCMappingFile::fileName).deleteFile();
        start ({}, { "Alpha" });
        show();
        librarytest::deliverQueued();
        for (int cc = 0; cc < 128; ++cc)
            ASSERT_TRUE (processor().getMidiProcessorObject()->getMappingList (cc).isEmpty()) << cc;
    }

    void TearDown() override
    {
        editor().setMidiLearnMode (false);
        testsupport::drainMessages();
    }

    OrvaneToolBar& toolbar() { return mainPanel().getToolBar(); }
    MidiCCEditor& mappingTable()
    {
        auto* page = dynamic_cast<OrvaneControlPanel*> (mainPanel().getDrawer().panels[controlPage]);
        EXPECT_NE (page, nullptr);
        return *page->getMappingTable();
    }

    // The learn button's own click, not a press from the driver: the driver's
    // presses bypass X, and the button asks X where the pointer is (parked,
    // away from it) whenever the modifiers change, so an X event that changes
    // them between press and release turns the press into nothing.
    void clickLearn()
    {
        auto& learnButton = guitest::toolBarLearnButton (toolbar());
        const bool wasOn = learnButton.getToggleState();
        learnButton.triggerClick();
        EXPECT_TRUE (testsupport::pumpMessages ([&] { return learnButton.getToggleState() != wasOn; }));
        librarytest::deliverQueued();
    }

    // What the editor holds: its own tree, and the drawer pages and slot
    // panels that are not shown now (they leave the tree, and stay bound).
    std::vector<juce::Component*> roots()
    {
        std::vector<juce::Component*> found { &editor() };
        for (auto* page : mainPanel().getDrawer().panels)
            if (page->getParentComponent() == nullptr)
                found.push_back (page);
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c) {
            for (auto* child : c.getChildren())
            {
                if (auto* slot = dynamic_cast<ModuleSlot*> (child))
                    for (auto* panel : slot->panels)
                        if (panel->getParentComponent() == nullptr)
                            found.push_back (panel);
                walk (*child);
            }
        };
        walk (editor());
        return found;
    }

    bool holds (juce::Component* c)
    {
        for (auto* root : roots())
            if (root == c || root->isParentOf (c))
                return true;
        return false;
    }

    // Every registered control the editor holds, by parameter index.
    std::vector<Registration> registrations()
    {
        std::vector<Registration> found;
        auto& registry = RegistryPeek::of (editor());
        for (int index = 0; index < numParameters; ++index)
            registry.callListeners (index, [&] (ZEKGUIParameterListener& l) {
                auto* c = dynamic_cast<juce::Component*> (&l);
                if (c != nullptr && holds (c))
                    found.push_back ({ index, c });
            });
        return found;
    }

    std::vector<MidiLearnToggleButton*> overlaysIn (juce::Component& c)
    {
        std::vector<MidiLearnToggleButton*> found;
        collectOverlays (c, found);
        return found;
    }

    std::vector<MidiLearnToggleButton*> allOverlays()
    {
        std::vector<MidiLearnToggleButton*> found;
        for (auto* root : roots())
            collectOverlays (*root, found);
        return found;
    }

    MidiLearnToggleButton* overlayOf (juce::Component& control, int index)
    {
        for (auto* overlay : overlaysIn (control))
            if (overlay->getParameterIndex() == index)
                return overlay;
        return nullptr;
    }

    float stored (int index)
    {
        float v = -1.0f;
        processor().getParameterManager()->getParameterNormalised (index, &v);
        return v;
    }

    guitest::InputDriver input;
};

TEST_F (EditorLearnContract, EveryLearnableControlShowsOneOverlayPerHostVisibleParameter)
{
    const auto bound = registrations();
    std::set<juce::String> kindsSeen;
    int expectedOverlays = 0;
    for (const auto& r : bound)
    {
        const auto control = learnableKind (r.control);
        if (control.kind == nullptr)
            continue;
        kindsSeen.insert (control.kind);
        // A control registers for each parameter it learns for.
        if (control.learns.count (r.index) != 0)
            expectedOverlays += r.index < firstHiddenParameter ? 1 : 0;
    }
    // The slots, the toolbar and the pages bring these kinds at least.
    for (const char* kind : { "knob or slider", "toggle", "combo box", "wave shape", "envelope", "lfo waves", "sequencer" })
        EXPECT_EQ (kindsSeen.count (kind), 1u) << kind << " is not in the editor";
    ASSERT_GT (expectedOverlays, 100);
    EXPECT_TRUE (allOverlays().empty());

    clickLearn();
    ASSERT_TRUE (guitest::toolBarLearnButton (toolbar()).getToggleState());

    for (const auto& r : bound)
    {
        const auto control = learnableKind (r.control);
        if (control.kind == nullptr)
            continue;
        int forIndex = 0;
        for (auto* overlay : overlaysIn (*r.control))
            forIndex += overlay->getParameterIndex() == r.index && ownerOf (overlay) == r.control ? 1 : 0;
        const int expected = control.learns.count (r.index) != 0 && r.index < firstHiddenParameter ? 1 : 0;
        EXPECT_EQ (forIndex, expected) << control.kind << " \"" << r.control->getName() << "\" for " << r.index;
    }
    // Every parameter a control learns for is one it is registered for.
    for (const auto& r : bound)
        for (int index : learnableKind (r.control).learns)
        {
            bool registered = false;
            for (const auto& other : bound)
                registered = registered || (other.control == r.control && other.index == index);
            EXPECT_TRUE (registered) << r.control->getName() << " " << index;
        }

    // No overlay anywhere else, none for a hidden parameter, each one shown
    // and lying on a control bound to its parameter.
    const auto all = allOverlays();
    EXPECT_EQ ((int) all.size(), expectedOverlays);
    for (auto* overlay : all)
    {
        const int index = overlay->getParameterIndex();
        EXPECT_LT (index, firstHiddenParameter);
        EXPECT_TRUE (overlay->isVisible()) << index;
        bool onItsControl = false;
        for (const auto& r : bound)
            onItsControl = onItsControl || (r.index == index && ownerOf (overlay) == r.control);
        EXPECT_TRUE (onItsControl) << index;
    }

    // Samples across the editor. "Registered" keeps the no-rows honest: the
    // control is there and bound, it just offers no learning.
    struct Sample { const char* what; int index; bool learnable; };
    for (const auto& s : { Sample { "Master", masterVolume, true }, Sample { "arpeggiator rate", arpeggiatorRate, true },
                           Sample { "arpeggiator mode", 643, false }, Sample { "tempo box", 637, false },
                           Sample { "polyphony", 632, false } })
    {
        int registered = 0, shown = 0;
        for (const auto& r : bound)
            registered += r.index == s.index ? 1 : 0;
        for (auto* overlay : all)
            shown += overlay->getParameterIndex() == s.index ? 1 : 0;
        EXPECT_GT (registered, 0) << s.what;
        EXPECT_EQ (shown, s.learnable ? 1 : 0) << s.what;
    }
    auto* keys = dynamic_cast<OrvaneKeyboardPanel*> (mainPanel().getDrawer().panels[keyboardPage]);
    ASSERT_NE (keys, nullptr);
    ASSERT_NE (keys->getCurveEditor(), nullptr);
    EXPECT_TRUE (overlaysIn (*keys->getCurveEditor()).empty());
    EXPECT_NE (overlayOf (guitest::toolBarMasterKnob (toolbar()), masterVolume), nullptr);

    clickLearn();
    EXPECT_TRUE (allOverlays().empty());
}

TEST_F (EditorLearnContract, ArmedMasterLearnsAControllerThatMovesItAndTheTableFollows)
{
    auto& master = guitest::toolBarMasterKnob (toolbar());
    auto* midi = processor().getMidiProcessorObject();
    clickLearn();
    auto* overlay = overlayOf (master, masterVolume);
    ASSERT_NE (overlay, nullptr);
    const auto black = juce::Colour (0xFF000000);
    const auto blackPixels = [&] { auto image = guitest::snapshot (*overlay); return guitest::countPixels (image, image.getBounds(), black, 40); };
    EXPECT_EQ (blackPixels(), 0);   // no text, no "x" yet

    input.click (*overlay);
    librarytest::deliverQueued();
    EXPECT_TRUE (overlay->getToggleState());
    EXPECT_EQ (midi->getLearnTarget(), masterVolume);

    real->play ({ juce::MidiMessage::controllerEvent (1, 20, 0) });
    librarytest::deliverQueued();
    ASSERT_EQ (overlayOf (master, masterVolume), overlay);
    EXPECT_EQ (overlay->getController(), 20);
    ASSERT_NE (overlay->getRemoveButton(), nullptr);
    EXPECT_TRUE (overlay->getRemoveButton()->isVisible());
    EXPECT_GT (blackPixels(), 10);   // "CC20" and the "x"

    auto& table = mappingTable();
    ASSERT_EQ (table.getNumRows(), 1);
    const auto* row = table.getRow (0);
    EXPECT_EQ (row->controller, 20);
    EXPECT_EQ (row->name, editor().getParameterName (masterVolume));
    EXPECT_FALSE (row->name.isEmpty());
    EXPECT_EQ (juce::String (row->minimum, 3), "0.000");
    EXPECT_EQ (juce::String (row->maximum, 3), "1.000");
    EXPECT_EQ (row->scope, 1);
    if (auto* scope = dynamic_cast<AssignTargetComboBox*> (table.getTable().getCellComponent (MidiCCEditor::scopeColumn, 0)))
    {
        EXPECT_EQ (scope->getComboBox().getText(), "preset");
    }

    // The controller now moves Master, and the knob shows it.
    real->play ({ juce::MidiMessage::controllerEvent (1, 20, 64) });
    librarytest::deliverQueued();
    EXPECT_FLOAT_EQ (stored (masterVolume), 0.5f);
    EXPECT_NEAR (master.getValue(), stored (masterVolume), 0.001);

    // A second mapping, on the arpeggiator rate of the keyboard page.
    juce::Component* keys = mainPanel().getDrawer().panels[keyboardPage];
    juce::Component* rateControl = nullptr;
    for (const auto& r : registrations())
        if (r.index == arpeggiatorRate && keys->isParentOf (r.control) && learnableKind (r.control).kind != nullptr)
            rateControl = r.control;
    ASSERT_NE (rateControl, nullptr);
    auto* rate = overlayOf (*rateControl, arpeggiatorRate);
    ASSERT_NE (rate, nullptr);
    rate->triggerClick();   // the page is in the closed drawer: no pointer reaches it
    librarytest::deliverQueued();
    EXPECT_FALSE (overlay->getToggleState());   // arming another disarms Master's
    real->play ({ juce::MidiMessage::controllerEvent (1, 21, 10) });
    librarytest::deliverQueued();
    EXPECT_EQ (rate->getController(), 21);
    EXPECT_EQ (overlay->getController(), 20);
    ASSERT_EQ (table.getNumRows(), 2);

    // Master's "x" removes its row only.
    input.click (*overlay->getRemoveButton());
    librarytest::deliverQueued();
    ASSERT_EQ (table.getNumRows(), 1);
    EXPECT_EQ (table.getRow (0)->controller, 21);
    EXPECT_EQ (overlay->getController(), -1);
    EXPECT_EQ (overlay->getRemoveButton(), nullptr);

    // Off removes every overlay; on again shows the mapping that is left.
    clickLearn();
    EXPECT_TRUE (allOverlays().empty());
    EXPECT_EQ (editor().getArmedLearnButton(), nullptr);
    clickLearn();
    auto* masterAgain = overlayOf (master, masterVolume);
    auto* rateAgain = overlayOf (*rateControl, arpeggiatorRate);
    ASSERT_NE (masterAgain, nullptr);
    ASSERT_NE (rateAgain, nullptr);
    EXPECT_EQ (masterAgain->getController(), -1);
    EXPECT_EQ (rateAgain->getController(), 21);
    EXPECT_NE (rateAgain->getRemoveButton(), nullptr);
    EXPECT_FALSE (rateAgain->getToggleState());
}
} // namespace
} // namespace editor_learn_contract_test
