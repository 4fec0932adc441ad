/*
 * Implements every member of ZEKAudioProcessorInterface as a no-op that returns 0, 0.0f or
 * nullptr. A test double derives from it and overrides only what the code under test calls.
 */
#pragma once

// A processor bridge that answers every question with nothing: a double
// overrides only what its users ask for.

#include "app/ZEKAudioProcessorInterface.h"

class QuietProcessorBridge : public ZEKAudioProcessorInterface
{
public:
    void setParameterFromUI (int, float) override {}
    void forwardToEditor (int, float) override {}
    float getParameterValue (int) override { return 0.0f; }
    void emptyHook() override {}
    float queryProcessorValue() override { return 0.0f; }
    // Each accessor returns nullptr, so a double that leaves them alone hands out no sub-objects.
    ZEKPresetManagerInterface* getPresetManager() override { return nullptr; }
    MidiMessageProcessorInterface* getMidiMessageProcessor() override { return nullptr; }
    ZEKSynthesizerInterface* getSynthesizer() override { return nullptr; }
    ParameterManagerBaseInterface* getParameterManager() override { return nullptr; }
    ParameterInfoBase* getParameterInfo() override { return nullptr; }
    void* getAuxiliaryObject() override { return nullptr; }
    int getNumEngineParameters() override { return 0; }
    void setSuppressHostNotification (bool) override {}
    OscServerInterface* getOscServer() override { return nullptr; }

protected:
    // Protected, so the bridge cannot be made or destroyed on its own, only as the base of a
    // derived double.
    ~QuietProcessorBridge() = default;
};
