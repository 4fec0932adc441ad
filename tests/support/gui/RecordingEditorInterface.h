#pragma once

#include "framework/ZEKGUIConnectionManager.h"
#include "framework/ZEKParameterChangeBroadcaster.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "tests/support/gui/SynthesizerBridge.h"

#include <map>
#include <string>
#include <vector>

namespace guitest
{
// An editor interface for testing one control without a processor: values
// come from a table, and what the control asks of the editor is recorded in
// order ("set 12 0.5", "begin 12", "end 12", "osc KeyboardFollow1/Glide1_Time",
// "learnMode 1", "learnTarget 12", "channel 3"). Registrations are real: the
// test fans changes out with parameterChanged / learn mode like the editor.
class RecordingEditorInterface : public ZEKEditorInterface
{
public:
    RecordingEditorInterface() = default;
    ~RecordingEditorInterface() = default;

    // getParameter answers from here (0 when absent), getParameterValue from plain.
    std::map<int, float> values;
    std::map<int, float> plainValues;
    std::map<int, juce::String> names;

    // In order of the calls.
    std::vector<std::string> calls;

    // With this on, setParameter also stores the value and fans it out at
    // once, as the real road does after its queue.
    bool echoSetParameter = false;

    // What the accessors hand out (null unless a test sets them).
    MidiMessageProcessorInterface* midiProcessor = nullptr;
    ParameterManagerBaseInterface* parameterManager = nullptr;
    ZEKPresetManagerInterface* presetManager = nullptr;
    OrvanePresetManager* presetLibrary = nullptr;
    OrvaneSynthesizer* synthesizer = nullptr;
    juce::Component* mainComponent = nullptr;
    float zoom = 1.0f;

    MidiLearnToggleButton* lastLearnButton = nullptr;
    ZEKParameterChangeBroadcaster parameterListeners;
    ZEKGUIConnectionManager connectionManager;
    SynthesizerBridge bridge { synthesizer };   // offers `synthesizer`

    void setParameter (int index, float normalised) override;
    void parameterChanged (int index, float normalised, float plain) override;
    float getParameter (int index) override;
    void addParameterListener (int index, ZEKGUIParameterListener* listener) override;
    void removeParameterListener (int index, ZEKGUIParameterListener* listener) override;
    void addConnectionListener (ZEKGUIConnectionListener* listener) override;
    void addMessageListener (ZEKMessageListener*) override {}
    void removeConnectionListener (ZEKGUIConnectionListener* listener) override;
    float queryProcessorValue() override { return 0.0f; }
    ZEKPresetManagerInterface* getPresetManager() override { return presetManager; }
    OrvanePresetManager* getPresetLibrary() override { return presetLibrary; }
    void setMidiLearnMode (bool on) override;
    bool isMidiLearnMode() override { return false; }
    void setMidiChannel (int channel) override;
    void setMidiLearnTarget (MidiLearnToggleButton* button, int index) override;
    MidiMessageProcessorInterface* getMidiMessageProcessor() override { return midiProcessor; }
    void* getAuxiliaryObject() override { return nullptr; }
    juce::Component* getMainComponent() override { return mainComponent; }
    float getDefaultAlpha() override { return 0.5f; }
    void emptyHookA() override {}
    juce::String getParameterText (int index) override;
    juce::String getParameterName (int index) override;
    OrvaneSynthesizer* getSynthesizer() override { return synthesizer; }
    ZEKAudioProcessorInterface* getProcessorBridge() override { return &bridge; }
    ParameterManagerBaseInterface* getParameterManager() override { return parameterManager; }
    float getParameterValue (int index) override;
    void refreshAll() override;
    void emptyHookB() override {}
    void sendOscControlName (const juce::String& identifier) override;
    void addOscTextListener (OSCTextListener*) override {}
    void removeOscTextListener (OSCTextListener*) override {}
    OscServerInterface* getOscServer() override { return nullptr; }
    OscClient* getOscClient() override { return nullptr; }
    ZEKGUIConnectionManager* getConnectionManager() override { return &connectionManager; }
    void beginParameterGesture (int index) override;
    void endParameterGesture (int index) override;
    void setInterfaceZoomFactor (float factor) override { zoom = factor; }
    float getInterfaceZoomFactor() override { return zoom; }

    // The calls that start with `prefix`, in order.
    std::vector<std::string> callsStartingWith (const std::string& prefix) const;
};
} // namespace guitest
