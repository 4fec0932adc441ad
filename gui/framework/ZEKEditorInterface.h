#pragma once

#include "app/EditorParameterFanOut.h"
#include "app/ZEKAudioProcessorInterface.h"

#include <juce_core/juce_core.h>

namespace juce { class Component; }

class MidiLearnToggleButton;
class MidiMessageProcessorInterface;
class OSCTextListener;
class OrvanePresetManager;
class OrvaneSynthesizer;
class OscClient;
class OscServerInterface;
class ParameterManagerBaseInterface;
class ZEKGUIConnectionListener;
class ZEKGUIConnectionManager;
class ZEKGUIParameterListener;
class ZEKMessageListener;
class ZEKPresetManagerInterface;
class ZEKSynthesizerInterface;

// The one pointer every panel, slot and control of the interface gets: how
// a control sets and reads parameters, registers for their changes per
// index, takes part in MIDI learn, reports the OSC address it touched, opens
// host gestures and reaches the objects the processor owns. The editor holds
// no values of its own; they live in the parameter store. Message thread.
//
// `parameterChanged` (index, normalised, plain), the fan-out to every control
// registered for the index, comes from EditorParameterFanOut: the
// processor finds it on its active editor.
class ZEKEditorInterface : public EditorParameterFanOut
{
public:
    // Through the processor's bridge; the change comes back as parameterChanged.
    virtual void setParameter (int index, float normalised) = 0;
    // Normalised; 0 outside the parameter range.
    virtual float getParameter (int index) = 0;

    // One entry per call, behind the entries of that index (duplicates too).
    virtual void addParameterListener (int index, ZEKGUIParameterListener* listener) = 0;
    // Every entry of exactly that index and listener.
    virtual void removeParameterListener (int index, ZEKGUIParameterListener* listener) = 0;

    virtual void addConnectionListener (ZEKGUIConnectionListener* listener) = 0;
    virtual void addMessageListener (ZEKMessageListener* listener) = 0;
    virtual void removeConnectionListener (ZEKGUIConnectionListener* listener) = 0;

    virtual float queryProcessorValue() = 0;
    virtual ZEKPresetManagerInterface* getPresetManager() = 0;

    // The product's preset library behind getPresetManager, for what the
    // interface lacks (slot models, snapshots); null when the processor has
    // another library. The only place that casts the preset manager.
    virtual OrvanePresetManager* getPresetLibrary() = 0;

    virtual void setMidiLearnMode (bool on) = 0;
    virtual bool isMidiLearnMode() = 0;
    virtual void setMidiChannel (int channel) = 0;
    virtual void setMidiLearnTarget (MidiLearnToggleButton* button, int index) = 0;
    virtual MidiMessageProcessorInterface* getMidiMessageProcessor() = 0;

    virtual void* getAuxiliaryObject() = 0;
    virtual juce::Component* getMainComponent() = 0;
    // The fade alpha of a switched-off module.
    virtual float getDefaultAlpha() = 0;
    virtual void emptyHookA() = 0;

    virtual juce::String getParameterText (int index) = 0;
    virtual juce::String getParameterName (int index) = 0;
    // The concrete synthesizer, for the few calls the bridge does not offer.
    virtual OrvaneSynthesizer* getSynthesizer() = 0;
    // The processor's bridge to the objects it owns; null without a processor.
    virtual ZEKAudioProcessorInterface* getProcessorBridge() = 0;
    // The synthesizer as the bridge offers it (null without one): the way to
    // the engine wherever its calls suffice.
    ZEKSynthesizerInterface* getBridgedSynthesizer()
    {
        auto* bridge = getProcessorBridge();
        return bridge != nullptr ? bridge->getSynthesizer() : nullptr;
    }
    // Its getParameterInfo answers null outside the store.
    virtual ParameterManagerBaseInterface* getParameterManager() = 0;
    // The plain value; 0 outside the parameter range.
    virtual float getParameterValue (int index) = 0;

    // Every registered control re-reads its parameters, then every drop
    // target re-finds its connection.
    virtual void refreshAll() = 0;
    virtual void emptyHookB() = 0;

    virtual void sendOscControlName (const juce::String& identifier) = 0;
    virtual void addOscTextListener (OSCTextListener* listener) = 0;
    virtual void removeOscTextListener (OSCTextListener* listener) = 0;
    virtual OscServerInterface* getOscServer() = 0;
    virtual OscClient* getOscClient() = 0;
    virtual ZEKGUIConnectionManager* getConnectionManager() = 0;

    virtual void beginParameterGesture (int index) = 0;
    virtual void endParameterGesture (int index) = 0;

    // The open drawer page; the product editor keeps it in the processor.
    virtual void setSavedEditorIndex (int) {}
    virtual int getSavedEditorIndex() { return -1; }

    virtual void setInterfaceZoomFactor (float factor) = 0;
    virtual float getInterfaceZoomFactor() = 0;

protected:
    ~ZEKEditorInterface() = default;
};
