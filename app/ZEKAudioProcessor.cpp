#include "app/ZEKAudioProcessor.h"

#include "app/MessageThreadHold.h"
#include "app/OscClient.h"
#include "app/OscServer.h"
#include "app/EditorParameterFanOut.h"
#include "app/ZEKPresetManagerInterface.h"
#include "catalogue/OrvaneParameterInfo.h"
#include "engine/MidiMessageProcessor.h"
#include "engine/OrvaneSynthesizer.h"
#include "framework/ParameterManagerBase.h"
#include "framework/ParameterMapper.h"


ZEKAudioProcessor::ZEKAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    hostGestureRoute.addListener (this);
}

ZEKAudioProcessor::~ZEKAudioProcessor()
{
    // An LV2 host deletes the instance on a thread of its own while JUCE's
    // message thread of the plug-in may be delivering to it (a preset load
    // asked for by the audio thread): the parts go only while that thread is
    // held. A VST3 host drives JUCE's messages on the thread it deletes on.
    const MessageThreadHold messageThreadHeld (wrapperType == wrapperType_LV2);

    beginTeardown();

    const auto remove = [this] (auto*& object, const char* step)
    {
        if (object != nullptr)
        {
            delete object;
            object = nullptr;
            noteTeardownStep (step);
        }
    };

    remove (parameterInfo, "parameterInfo deleted");
    remove (parameterMapper, "parameterMapper deleted");
    remove (presetManager, "presetManager deleted");
    remove (synthesizer, "synthesizer deleted");
    remove (parameterManager, "parameterManager deleted");
    remove (oscClient, "oscClient deleted");
    remove (oscServer, "oscServer deleted");
    remove (midiMessageProcessor, "midiMessageProcessor deleted");
}

void ZEKAudioProcessor::beginTeardown()
{
    if (teardownBegun)
        return;
    teardownBegun = true;

    if (oscServer != nullptr)
        oscServer->stop();
    noteTeardownStep ("oscServerStopped");

    hostGestureRoute.removeListener (this);

    // The mapping file names parameters through the parameter table, which
    // goes first: a save the audio thread asked for is done while it exists.
    if (midiMessageProcessor != nullptr)
        midiMessageProcessor->savePendingMappingFile();

    stopListening();
    if (synthesizer != nullptr)
        synthesizer->stopListening();
    if (oscClient != nullptr)
        oscClient->stopListening();
    if (parameterManager != nullptr)
        parameterManager->stopListening();
    if (auto* library = dynamic_cast<ZEKMessageListener*> (presetManager))
        library->stopListening();
    noteTeardownStep ("listenersStopped");
}

void ZEKAudioProcessor::noteTeardownStep (const char* step) const
{
    if (teardownObserver)
        teardownObserver (step);
}

//==============================================================================
void ZEKAudioProcessor::forwardToEditor (int index, float value)
{
    if (auto* fanOut = dynamic_cast<EditorParameterFanOut*> (getActiveEditor()))
        fanOut->parameterChanged (index, value, 0.0f);
}

bool ZEKAudioProcessor::isParameterIndex (int index) const noexcept
{
    return index >= 0 && index < numEngineParameters && parameterManager != nullptr
           && index < parameterManager->getNumParameters();
}

float ZEKAudioProcessor::getParameterValue (int index)
{
    float value = 0.0f;
    if (isParameterIndex (index))
        parameterManager->getParameterNormalised (index, &value);
    return value;
}

MidiMessageProcessorInterface* ZEKAudioProcessor::getMidiMessageProcessor()
{
    return midiMessageProcessor;
}

OscServerInterface* ZEKAudioProcessor::getOscServer()
{
    return oscServer;
}

ParameterManagerBaseInterface* ZEKAudioProcessor::getParameterManager()
{
    return parameterManager;
}

ZEKSynthesizerInterface* ZEKAudioProcessor::getSynthesizer()
{
    return synthesizer;
}

ParameterInfoBase* ZEKAudioProcessor::getParameterInfo()
{
    return parameterInfo;
}

void ZEKAudioProcessor::setSuppressHostNotification (bool shouldSuppress)
{
    suppressHostNotification.store (shouldSuppress);
}

bool ZEKAudioProcessor::isStandalone() const noexcept
{
    // JUCE's player installs a play head of its own, so a play head does not
    // tell a host from the standalone application.
    return wrapperType == wrapperType_Standalone || juce::JUCEApplicationBase::isStandaloneApp();
}
