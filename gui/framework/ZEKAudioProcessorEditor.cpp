/*
 * The framework's editor links the processor-side objects to controls registered under parameter
 * indices. The constructor joins the parameter store's and MIDI processor's listener lists and
 * hangs the connection manager on the synthesizer; the destructor leaves them in the same order
 * before it deletes an owned main component. Queued news from the store and MIDI processor arrives
 * at handleZEKMessage and fans out through parameterListeners, by index or to all. Learn mode is
 * coordinated here: switching it tells every control, and arming keeps one overlay at a time
 * through a SafePointer. Most other methods forward to zekProcessor.
 */
#include "gui/framework/ZEKAudioProcessorEditor.h"

#include "app/OrvaneAudioProcessor.h"
#include "engine/MidiMessageProcessor.h"
#include "engine/OrvaneSynthesizer.h"
#include "framework/ParameterManagerBase.h"
#include "framework/ZEKMessage.h"
#include "gui/framework/MidiLearnToggleButton.h"
#include "gui/framework/OSCTextListener.h"
#include "presets/OrvanePresetManager.h"

#include <cmath>

ZEKAudioProcessorEditor::ZEKAudioProcessorEditor (ZEKAudioProcessor& processor)
    : juce::AudioProcessorEditor (processor), zekProcessor (processor)
{
    // Each processor-side object may be absent; a null getter simply skips that registration.
    if (auto* store = zekProcessor.getParameterStore())
        store->addMessageThreadListener (this);
    if (auto* midi = zekProcessor.getMidiProcessorObject())
        midi->addListener (this);
    if (auto* synthesizer = zekProcessor.getSynthesizerObject())
        synthesizer->addDirectListener (&connectionManager);
}

ZEKAudioProcessorEditor::~ZEKAudioProcessorEditor()
{
    if (auto* store = zekProcessor.getParameterStore())
        store->removeMessageThreadListener (this);
    if (auto* midi = zekProcessor.getMidiProcessorObject())
        midi->removeListener (this);
    if (auto* synthesizer = zekProcessor.getSynthesizerObject())
        synthesizer->removeDirectListener (&connectionManager);

    // Only an owned component is deleted; a borrowed one is left to its owner, and the pointer is
    // cleared either way.
    if (ownsMainComponent)
        delete mainComponent;
    mainComponent = nullptr;
    ownsMainComponent = false;
}

void ZEKAudioProcessorEditor::setMainComponent (juce::Component* component, bool owned)
{
    // Passing the current pointer again never deletes it. For example, setMainComponent(p, true)
    // then setMainComponent(p, false) keeps p alive but leaves it to its owner.
    if (ownsMainComponent && mainComponent != component)
        delete mainComponent;
    mainComponent = component;
    // A null component never counts as owned.
    ownsMainComponent = owned && component != nullptr;
}

std::unique_ptr<juce::ComponentTraverser> ZEKAudioProcessorEditor::createKeyboardFocusTraverser()
{
    return KeyboardFocusRule::makeTraverser();
}

//==============================================================================
void ZEKAudioProcessorEditor::setParameter (int index, float normalised)
{
    zekProcessor.setParameterFromUI (index, normalised);
}

void ZEKAudioProcessorEditor::parameterChanged (int index, float normalised, float plain)
{
    // Reaches only the controls registered under this index, each given both the normalised and
    // the plain value.
    parameterListeners.callListeners (index, [&] (ZEKGUIParameterListener& listener) {
        listener.parameterChanged (index, normalised, plain);
    });
}

float ZEKAudioProcessorEditor::getParameter (int index)
{
    // Goes through the processor, whereas getParameterValue reads the store directly.
    return zekProcessor.getParameterValue (index);
}

float ZEKAudioProcessorEditor::getParameterValue (int index)
{
    auto* store = zekProcessor.getParameterStore();
    // The store checks only the upper end.
    if (store == nullptr || index < 0 || index >= store->getNumParameters())
        return 0.0f;

    float value = 0.0f;
    // A nonzero status counts as failure and gives 0, so callers cannot tell a stored 0 from a
    // failed read or a bad index.
    if (store->getParameterValue (index, &value) != 0)
        return 0.0f;
    return value;
}

void ZEKAudioProcessorEditor::addParameterListener (int index, ZEKGUIParameterListener* listener)
{
    parameterListeners.addListener (index, listener);
}

void ZEKAudioProcessorEditor::removeParameterListener (int index, ZEKGUIParameterListener* listener)
{
    parameterListeners.removeListener (index, listener);
}

void ZEKAudioProcessorEditor::addConnectionListener (ZEKGUIConnectionListener* listener)
{
    connectionManager.addListener (listener);
}

void ZEKAudioProcessorEditor::removeConnectionListener (ZEKGUIConnectionListener* listener)
{
    connectionManager.removeListener (listener);
}

void ZEKAudioProcessorEditor::addMessageListener (ZEKMessageListener* listener)
{
    // Message listeners join the processor's list, not this editor's.
    zekProcessor.addListener (listener);
}

ZEKPresetManagerInterface* ZEKAudioProcessorEditor::getPresetManager()
{
    return zekProcessor.getPresetManager();
}

OrvanePresetManager* ZEKAudioProcessorEditor::getPresetLibrary()
{
    // Null when there is no preset manager or it is not an OrvanePresetManager.
    return dynamic_cast<OrvanePresetManager*> (zekProcessor.getPresetManager());
}

//==============================================================================
void ZEKAudioProcessorEditor::setMidiLearnMode (bool on)
{
    // The MIDI processor switches first, so the controls told below see its new state.
    if (auto* midi = zekProcessor.getMidiProcessorObject())
        midi->setLearning (on);

    // The overlays show the mapping table as it is now: a control hears only
    // of changes made while it exists, and the table may hold mappings from
    // before it was built (the mapping file, the sound the instance started with).
    if (on)
        parameterListeners.callAllListeners ([] (ZEKGUIParameterListener& listener) {
            listener.refreshMidiCcAssignments();
        });

    // Every registration hears this, whatever its index.
    parameterListeners.callAllListeners ([on] (ZEKGUIParameterListener& listener) {
        listener.midiLearnModeChanged (on);
    });

    // Its control deleted it above; only the pointer is dropped.
    if (! on)
        armedLearnButton = nullptr;
}

void ZEKAudioProcessorEditor::setMidiLearnTarget (MidiLearnToggleButton* button, int index)
{
    // Once the armed overlay is deleted, getComponent gives null, so a null button then also
    // returns here and leaves the MIDI target unchanged.
    if (button == armedLearnButton.getComponent())
        return;

    if (auto* previous = armedLearnButton.getComponent())
    {
        previous->setToggleState (false, juce::dontSendNotification);
        // The old overlay's timer is stopped and it repaints to show its cleared state.
        if (previous->isTimerRunning())
            previous->stopTimer();
        previous->repaint();
    }

    // Without a MIDI processor the button is still remembered as armed.
    if (auto* midi = getMidiMessageProcessor())
        midi->setLearnTarget (index);

    // As a SafePointer, this reads null once the button is deleted, so no stale overlay is touched
    // later.
    armedLearnButton = button;
}

MidiLearnToggleButton* ZEKAudioProcessorEditor::getArmedLearnButton() const noexcept
{
    return armedLearnButton.getComponent();
}

void ZEKAudioProcessorEditor::setMidiChannel (int channel)
{
    if (auto* midi = getMidiMessageProcessor())
        midi->setMidiChannel (channel);
}

long ZEKAudioProcessorEditor::handleZEKMessage (ZEKMessage* message)
{
    if (message == nullptr)
        return 0;

    // Both fields are read up front: intParam1 is the index for every handled type, and intParam2
    // is the controller for the mapping types.
    const int index = message->intParam1;
    const int controller = message->intParam2;

    switch (message->type)
    {
        case ZEKMessageType::msgParameterChanged:
            // floatParam1 carries the normalised value and floatParam2 the plain one.
            parameterChanged (index, message->floatParam1, message->floatParam2);
            break;

        case ZEKMessageType::msgMappingAdded:
            parameterListeners.callListeners (index, [&] (ZEKGUIParameterListener& listener) {
                listener.midiCcAssigned (index, controller, true);
            });
            break;

        case ZEKMessageType::msgMappingRemoved:
            parameterListeners.callListeners (index, [&] (ZEKGUIParameterListener& listener) {
                listener.midiCcRemoved (index, controller, true);
            });
            break;

        case ZEKMessageType::msgMappingsReplaced:
            // A replaced table can touch any index, so every registration re-reads its
            // controllers.
            parameterListeners.callAllListeners ([] (ZEKGUIParameterListener& listener) {
                listener.refreshMidiCcAssignments();
            });
            break;

        default:
            break;
    }
    return 0;
}

void ZEKAudioProcessorEditor::setSynthesizerOption (bool) {}

MidiMessageProcessorInterface* ZEKAudioProcessorEditor::getMidiMessageProcessor()
{
    return zekProcessor.getMidiMessageProcessor();
}

void* ZEKAudioProcessorEditor::getAuxiliaryObject()
{
    return zekProcessor.getAuxiliaryObject();
}

juce::String ZEKAudioProcessorEditor::getParameterText (int index)
{
    return zekProcessor.getIndexedParameterText (index);
}

juce::String ZEKAudioProcessorEditor::getParameterName (int index)
{
    return zekProcessor.getIndexedParameterName (index);
}

double ZEKAudioProcessorEditor::getHostBpm()
{
    if (auto* product = dynamic_cast<OrvaneAudioProcessor*> (&zekProcessor))
    {
        // Any non-finite or non-positive tempo, such as NaN or 0, falls through to 120; so does a
        // processor that is not an OrvaneAudioProcessor.
        const double bpm = product->getLastHostTempo();
        if (std::isfinite (bpm) && bpm > 0.0)
            return bpm;
    }
    return 120.0;
}

OrvaneSynthesizer* ZEKAudioProcessorEditor::getSynthesizer()
{
    return zekProcessor.getSynthesizerObject();
}

ZEKAudioProcessorInterface* ZEKAudioProcessorEditor::getProcessorBridge()
{
    // The processor is held by reference, so this is never null.
    return &zekProcessor;
}

ParameterManagerBaseInterface* ZEKAudioProcessorEditor::getParameterManager()
{
    return zekProcessor.getParameterManager();
}

//==============================================================================
void ZEKAudioProcessorEditor::sendOscControlName (const juce::String& identifier)
{
    // A copy: a listener may remove itself (or another) while being told.
    const auto listeners = oscTextListeners;
    // The contains check skips a listener removed by an earlier one in this walk, and one added
    // during the walk is not told.
    for (auto* listener : listeners)
        if (oscTextListeners.contains (listener))
            listener->oscControlNameChanged (identifier);
}

void ZEKAudioProcessorEditor::addOscTextListener (OSCTextListener* listener)
{
    // Null is ignored and a listener is never added twice, so the single removal below removes it
    // completely.
    if (listener != nullptr)
        oscTextListeners.addIfNotAlreadyThere (listener);
}

void ZEKAudioProcessorEditor::removeOscTextListener (OSCTextListener* listener)
{
    // Removing a listener that is not in the list has no effect.
    oscTextListeners.removeFirstMatchingValue (listener);
}

void ZEKAudioProcessorEditor::beginParameterGesture (int index)
{
    // Gestures are passed to the processor by index; callers pair begin with end.
    zekProcessor.beginIndexedParameterGesture (index);
}

void ZEKAudioProcessorEditor::endParameterGesture (int index)
{
    zekProcessor.endIndexedParameterGesture (index);
}

void ZEKAudioProcessorEditor::presetManagerChanged (int code, int)
{
    // Any other code is ignored; refreshAll comes from the product editor.
    if (code == PresetLibraryCode::refreshAll)
        refreshAll();
}

OscServerInterface* ZEKAudioProcessorEditor::getOscServer()
{
    return zekProcessor.getOscServer();
}

OscClient* ZEKAudioProcessorEditor::getOscClient()
{
    return zekProcessor.getOscClientObject();
}
