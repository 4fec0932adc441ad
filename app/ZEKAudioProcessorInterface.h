#pragma once

class ZEKPresetManagerInterface;
class MidiMessageProcessorInterface;
class ZEKSynthesizerInterface;
class ParameterManagerBaseInterface;
class ParameterInfoBase;
class OscServerInterface;

// What framework objects (the preset library first of all) may ask of the
// audio processor. Operations are in their fixed slot order; nothing deletes
// the processor through this interface.
class ZEKAudioProcessorInterface
{
public:
    virtual void setParameterFromUI (int index, float normalised) = 0;
    virtual void forwardToEditor (int index, float value) = 0;
    virtual float getParameterValue (int index) = 0;
    virtual void emptyHook() = 0;
    virtual float queryProcessorValue() = 0;
    virtual ZEKPresetManagerInterface* getPresetManager() = 0;
    virtual MidiMessageProcessorInterface* getMidiMessageProcessor() = 0;
    virtual ZEKSynthesizerInterface* getSynthesizer() = 0;
    virtual ParameterManagerBaseInterface* getParameterManager() = 0;
    virtual ParameterInfoBase* getParameterInfo() = 0;
    virtual void* getAuxiliaryObject() = 0;
    virtual int getNumEngineParameters() = 0;
    virtual void setSuppressHostNotification (bool shouldSuppress) = 0;
    virtual OscServerInterface* getOscServer() = 0;

protected:
    ~ZEKAudioProcessorInterface() = default;
};
