/*
 * Gives widgets an editor whose setters, registrations and hooks do nothing and whose queries
 * return fixed values, so they can be built, painted and timed without a processor or synthesizer.
 * The only object it hands out is its own connection manager. Every other accessor returns null,
 * so a widget that uses one of those objects needs a subclass that overrides the accessor.
 */
#pragma once

// An editor interface that answers every question with nothing, for the GUI
// benchmarks and the widget gallery: they show or measure the widgets, not
// what stands behind them. A user overrides only what its widgets need.

#include "framework/ZEKGUIConnectionManager.h"
#include "gui/framework/ZEKEditorInterface.h"

class QuietEditor : public ZEKEditorInterface
{
public:
    void setParameter (int, float) override {}
    void parameterChanged (int, float, float) override {}
    // 0.5 puts every normalised value mid-range, so a knob or slider built on this editor draws
    // halfway rather than at an end.
    float getParameter (int) override { return 0.5f; }
    void addParameterListener (int, ZEKGUIParameterListener*) override {}
    void removeParameterListener (int, ZEKGUIParameterListener*) override {}
    void addConnectionListener (ZEKGUIConnectionListener*) override {}
    void addMessageListener (ZEKMessageListener*) override {}
    void removeConnectionListener (ZEKGUIConnectionListener*) override {}
    float queryProcessorValue() override { return 0.0f; }
    ZEKPresetManagerInterface* getPresetManager() override { return nullptr; }
    OrvanePresetManager* getPresetLibrary() override { return nullptr; }
    void setMidiLearnMode (bool) override {}
    bool isMidiLearnMode() override { return false; }
    void setMidiChannel (int) override {}
    void setMidiLearnTarget (MidiLearnToggleButton*, int) override {}
    MidiMessageProcessorInterface* getMidiMessageProcessor() override { return nullptr; }
    void* getAuxiliaryObject() override { return nullptr; }
    juce::Component* getMainComponent() override { return nullptr; }
    // The same 0.5 as getParameter, returned for every caller.
    float getDefaultAlpha() override { return 0.5f; }
    void emptyHookA() override {}
    juce::String getParameterText (int) override { return {}; }
    juce::String getParameterName (int) override { return {}; }
    OrvaneSynthesizer* getSynthesizer() override { return nullptr; }
    ZEKAudioProcessorInterface* getProcessorBridge() override { return nullptr; }
    ParameterManagerBaseInterface* getParameterManager() override { return nullptr; }
    float getParameterValue (int) override { return 0.0f; }
    void refreshAll() override {}
    void emptyHookB() override {}
    void sendOscControlName (const juce::String&) override {}
    void addOscTextListener (OSCTextListener*) override {}
    void removeOscTextListener (OSCTextListener*) override {}
    OscServerInterface* getOscServer() override { return nullptr; }
    OscClient* getOscClient() override { return nullptr; }
    // Points at the member below, so the pointer stays valid as long as this editor lives,
    // although addConnectionListener itself registers nothing.
    ZEKGUIConnectionManager* getConnectionManager() override { return &connections; }
    void beginParameterGesture (int) override {}
    void endParameterGesture (int) override {}
    void setInterfaceZoomFactor (float) override {}
    // Always 1, since setInterfaceZoomFactor discards its factor, so widgets lay out at their
    // unscaled size.
    float getInterfaceZoomFactor() override { return 1.0f; }

    // Owned by value, so a test or subclass can inspect it directly.
    ZEKGUIConnectionManager connections;
};
