#pragma once

#include "framework/ZEKGUIConnectionManager.h"
#include "framework/ZEKMessageListener.h"
#include "framework/ZEKParameterChangeBroadcaster.h"
#include "gui/framework/KeyboardFocusRule.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "presets/PresetManagerListener.h"

#include <juce_audio_processors/juce_audio_processors.h>

class MidiLearnToggleButton;
class ZEKAudioProcessor;

// The framework's editor base. It listens to the processor-side objects and
// fans their queued news out to the controls registered per parameter index:
// -20112 (parameter changed) from the parameter store, -20110 / -20111 /
// -20120 (controller mappings) from the MIDI processor; the synthesizer's
// connection news reach the connection manager directly. Every walk of the
// registry goes through the broadcaster, which skips entries removed during
// the walk, so a control deleted by its own callback is not called again.
//
// The product editor supplies refreshAll and the zoom, and may set a main
// component. Message thread only.
class ZEKAudioProcessorEditor : public juce::AudioProcessorEditor,
                                public ZEKEditorInterface,
                                public ZEKMessageListener,
                                public PresetManagerListener
{
public:
    // Registers with the store's and the MIDI processor's message-thread
    // lists and puts the connection manager on the synthesizer's direct list.
    explicit ZEKAudioProcessorEditor (ZEKAudioProcessor& processor);

    // Leaves the three lists in the order joined, then deletes an owned main
    // component (its controls unregister while the registry still exists).
    ~ZEKAudioProcessorEditor() override;

    void setParameter (int index, float normalised) override;
    void parameterChanged (int index, float normalised, float plain) override;
    float getParameter (int index) override;
    void addParameterListener (int index, ZEKGUIParameterListener* listener) override;
    void removeParameterListener (int index, ZEKGUIParameterListener* listener) override;
    void addConnectionListener (ZEKGUIConnectionListener* listener) override;
    void removeConnectionListener (ZEKGUIConnectionListener* listener) override;
    void addMessageListener (ZEKMessageListener* listener) override;
    float queryProcessorValue() override { return 0.0f; }
    ZEKPresetManagerInterface* getPresetManager() override;
    OrvanePresetManager* getPresetLibrary() override;

    // Switches the MIDI processor's learning (which clears its target), tells
    // every registration (on: each first reads its controllers from the
    // MIDI processor), and when off forgets the armed overlay.
    void setMidiLearnMode (bool on) override;
    bool isMidiLearnMode() override { return false; }

    // Disarms the previously armed overlay (no click notification), arms the
    // MIDI processor for the index and remembers the overlay. The armed
    // overlay again: nothing.
    void setMidiLearnTarget (MidiLearnToggleButton* button, int index) override;
    void setMidiChannel (int channel) override;

    // -20112, -20110, -20111, -20120; anything else is ignored. Always 0.
    long handleZEKMessage (ZEKMessage* message) override;

    // The engine has no such option: nothing.
    virtual void setSynthesizerOption (bool on);

    MidiMessageProcessorInterface* getMidiMessageProcessor() override;
    void* getAuxiliaryObject() override;
    juce::String getParameterText (int index) override;
    juce::String getParameterName (int index) override;

    // The tempo the host's play head last reported to the audio callback;
    // 120 when none came or it was not a positive finite number.
    virtual double getHostBpm();

    OrvaneSynthesizer* getSynthesizer() override;
    ZEKAudioProcessorInterface* getProcessorBridge() override;
    ParameterManagerBaseInterface* getParameterManager() override;
    float getParameterValue (int index) override;
    void sendOscControlName (const juce::String& identifier) override;
    void addOscTextListener (OSCTextListener* listener) override;
    void removeOscTextListener (OSCTextListener* listener) override;
    void beginParameterGesture (int index) override;
    void endParameterGesture (int index) override;

    // Code 3 refreshes everything; the editor is never registered with the
    // library, so nothing sends it today.
    void presetManagerChanged (int code, int argument) override;

    void emptyHookA() override {}
    float getDefaultAlpha() override { return 0.5f; }
    void emptyHookB() override {}
    ZEKGUIConnectionManager* getConnectionManager() override { return &connectionManager; }
    OscServerInterface* getOscServer() override;
    OscClient* getOscClient() override;
    juce::Component* getMainComponent() override { return mainComponent; }

    // The overlay now armed, null when none is (or it was deleted).
    MidiLearnToggleButton* getArmedLearnButton() const noexcept;

    // Focus that JUCE moves off a component that goes climbs to the window
    // (KeyboardFocusRule), never into the next text field.
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

protected:
    // The top-level content; an owned one is deleted by the destructor.
    void setMainComponent (juce::Component* component, bool owned);

    ZEKAudioProcessor& zekProcessor;

    // A walk for the product's refreshAll and the overlays' tests.
    ZEKParameterChangeBroadcaster& getParameterListeners() noexcept { return parameterListeners; }

private:
    juce::Component::SafePointer<MidiLearnToggleButton> armedLearnButton;
    juce::Array<OSCTextListener*> oscTextListeners;
    ZEKParameterChangeBroadcaster parameterListeners;
    ZEKGUIConnectionManager connectionManager;
    juce::Component* mainComponent = nullptr;
    bool ownsMainComponent = false;
    KeyboardFocusRule focusRule { *this };

    JUCE_DECLARE_NON_COPYABLE (ZEKAudioProcessorEditor)
};
