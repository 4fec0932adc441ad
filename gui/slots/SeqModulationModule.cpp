/*
 * Builds the step-sequencer panel of one modulation channel and keeps its playing-step highlight
 * in step with the engine. The constructor creates the sequencer editor, the rate and smooth
 * knobs, and the note, reset, random and sync/retrig controls, and binds each to a
 * SequencerParameter of this channel through parameterOf. Every control except the connection
 * source is handed to addFadeComponent. Turning the module on starts display ticks every
 * timerIntervalMs, and each tick reads the synthesizer's published step for channel + 1 and moves
 * the highlight. Turning it off stops the ticks and hides the highlight.
 */
#include "gui/slots/SeqModulationModule.h"

#include "engine/BusTable.h"
#include "engine/PublishedValue.h"
#include "engine/ZEKSynthesizerInterface.h"
#include "gui/framework/OrvaneDualToggleButton_V2.h"
#include "gui/framework/OrvaneKnob.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/framework/ZEKFontManager.h"
#include "gui/framework/ZEKNoteToggleButton.h"
#include "gui/framework/ZEKRandomButton.h"
#include "gui/framework/ZEKResetButton.h"
#include "gui/slots/ConnectionSource.h"
#include "gui/slots/OrvaneModSeq.h"
#include "gui/slots/PanelBuilding.h"

#include <cmath>

namespace
{
namespace seq = SequencerParameter;
} // namespace

// k is the zero-based channel: the module id and the published bus use k + 1, while channel keeps
// k itself.
SeqModulationModule::SeqModulationModule (ZEKEditorInterface* e, int k)
    : OrvaneModuleComponent (e, "sequencer", "sequencer", ModuleId::sequencer (k + 1), true), channel (k)
{
    // Without an owner the synthesizer stays null, and displayTick then returns at once, so no
    // step is ever highlighted.
    if (owner != nullptr)
        synthesizer = owner->getBridgedSynthesizer();

    connectionSource = new ConnectionSource (owner, identifier, 0);
    addAndMakeVisible (connectionSource);
    connectionSource->setBounds (1, 2, 26, 26);

    const auto colour = juce::Colour (SlotColourTable[(size_t) ModuleColourIndex[(size_t) moduleId]]);
    // Pop-up side for the knobs' drop zones: channel index 4 uses side 1, and every other channel
    // uses side 2.
    const int side = k == 4 ? 1 : 2;

    sequencer = new OrvaneModSeq (owner, parameterOf (seq::LoopStart), parameterOf (seq::LoopEnd),
                                  parameterOf (seq::StepLevel1), parameterOf (seq::Note), colour);
    addAndMakeVisible (sequencer);
    sequencer->setBounds (13, 31, 193, 70);

    rateLabel = panelbuild::addLabel (*this, "rate", { 213, 44, 56, 20 });
    // The rate knob uses the overload that takes a second parameter, HostSync, which the
    // sync/retrig toggle below also drives.
    rateKnob = new OrvaneModKnob ("Rate", owner, parameterOf (seq::Rate), parameterOf (seq::HostSync), identifier,
                                  1, 1, colour);
    addAndMakeVisible (rateKnob);
    rateKnob->placeAt (213, 61);

    smoothLabel = panelbuild::addLabel (*this, "smooth", { 273, 44, 56, 20 });
    smoothKnob = new OrvaneModKnob ("Level", owner, parameterOf (seq::OutputSmooth), identifier, 2, 3, 1, false,
                                    colour);
    addAndMakeVisible (smoothKnob);
    smoothKnob->placeAt (273, 61);

    // This runs after both knobs exist and sets the pop-up side on every drop zone of each.
    for (auto* knob : { rateKnob, smoothKnob })
        for (int i = 0; i < knob->numTargets; ++i)
            knob->targets[(size_t) i]->setPopupSide (side);

    const auto font = getDefaultFontManager().getLabelFont().withHeight (13.0f);
    noteToggle = new ZEKNoteToggleButton ("Note", owner, parameterOf (seq::Note));
    noteToggle->font = font;
    addAndMakeVisible (noteToggle);
    noteToggle->setBounds (14, 103, 40, 12);

    resetButton = new ZEKResetButton ("Reset");
    resetButton->font = font;
    addAndMakeVisible (resetButton);
    resetButton->setBounds (89, 103, 40, 12);
    // The sequencer editor handles reset and random clicks; the destructor removes both listeners
    // again.
    resetButton->addListener (sequencer);

    randomButton = new ZEKRandomButton ("random");
    randomButton->font = font;
    addAndMakeVisible (randomButton);
    randomButton->setBounds (165, 103, 40, 12);
    randomButton->addListener (sequencer);

    syncRetrigToggle = new OrvaneDualToggleButton_V2 (owner, parameterOf (seq::HostSync), parameterOf (seq::NewNoteRestart),
                                                      "sync", "retrig");
    addAndMakeVisible (syncRetrigToggle);
    syncRetrigToggle->setBounds (334, 47, 35, 34);

    // The editors must not take the focus from the window playing notes.
    for (juce::Component* c : { (juce::Component*) sequencer, (juce::Component*) resetButton, (juce::Component*) randomButton })
        c->setMouseClickGrabsKeyboardFocus (false);

    addFadeComponent (sequencer);
    addFadeComponent (rateLabel);
    addFadeComponent (rateKnob);
    addFadeComponent (smoothLabel);
    addFadeComponent (smoothKnob);
    addFadeComponent (noteToggle);
    addFadeComponent (resetButton);
    addFadeComponent (randomButton);
    addFadeComponent (syncRetrigToggle);
}

// Ticks stop first so that no displayTick reaches the sequencer during teardown. The listeners are
// removed before deleteAllChildren deletes the buttons and the sequencer.
SeqModulationModule::~SeqModulationModule()
{
    stopTicking();
    resetButton->removeListener (sequencer);
    randomButton->removeListener (sequencer);
    deleteAllChildren();
}

// The sequencer takes the flag and parent directly; the knobs go through
// panelbuild::setValuePopup, which also covers their drop zones.
void SeqModulationModule::setValuePopupParent (bool enabled, juce::Component* parent)
{
    sequencer->showValuePopup = enabled;
    sequencer->popupParent = parent;
    panelbuild::setValuePopup (rateKnob, enabled, parent);
    panelbuild::setValuePopup (smoothKnob, enabled, parent);
}

void SeqModulationModule::moduleEnabledChanged (bool on)
{
    // Ticking at timerIntervalMs only while on; the highlight is shown or hidden to match.
    if (on)
        startTicking (timerIntervalMs);
    else
        stopTicking();
    sequencer->stepHighlight->setVisible (on);
}

void SeqModulationModule::displayTick()
{
    if (synthesizer == nullptr)
        return;
    const float published = synthesizer->getPublishedValue (BusChannel::programSequencerStep (channel + 1),
                                                            PublishedValue::programBus);
    // NaN, infinities and anything outside the 16 steps leave the highlight.
    if (! std::isfinite (published) || published <= -1.0f || published >= 16.0f)
        return;
    // Truncation toward zero: 3.7 gives step 3, and -0.5, which passed the check above, gives step
    // 0.
    const int step = (int) published;
    if (step >= 0 && step <= 15)
        sequencer->setPlayingStep ((unsigned) step);
}
