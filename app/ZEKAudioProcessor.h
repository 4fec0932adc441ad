#pragma once

#include "app/ZEKAudioProcessorInterface.h"
#include "framework/ZEKMessageBroadcaster.h"
#include "framework/ZEKMessageListener.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class MidiMessageProcessor;
class OrvaneParameterInfo;
class OrvaneSynthesizer;
class OscClient;
class OscServer;
class ParameterManagerBase;
class ParameterMapper;

// The framework half of the audio processor. It owns the engine-side objects
// (the product part creates them) and is the bridge by which a value from a
// control, the host, an OSC sender or a mapped MIDI controller reaches the
// parameter store and, in a plug-in host, the host. While a preset load
// suppresses host notification every such value is dropped.
//
// Its own message bus (the ZEKMessageBroadcaster part) is for the editor's
// panels; the processor sends nothing on it. Its listener part hears the
// parameter store and the OSC server on the message thread and the MIDI
// processor directly on the audio thread.
class ZEKAudioProcessor : public juce::AudioProcessor,
                          public ZEKAudioProcessorInterface,
                          public ZEKMessageBroadcaster,
                          public ZEKMessageListener
{
public:
    ZEKAudioProcessor();

    // Deletes the owned objects, each when not null, in this order: parameter
    // table, parameter mapper, preset library, synthesizer, parameter store,
    // OSC client, OSC server, MIDI processor. Before that the OSC server is
    // stopped and every owned listener stops listening.
    ~ZEKAudioProcessor() override;

    // Both JUCE and the bus have listener lists.
    using juce::AudioProcessor::addListener;
    using juce::AudioProcessor::removeListener;
    using ZEKMessageBroadcaster::addListener;
    using ZEKMessageBroadcaster::removeListener;

    // Defaults the product replaces.
    void prepareToPlay (double, int) override {}
    bool acceptsMidi() const override { return true; }
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }

    // Builds the object graph; nothing here. Called once, by createPluginFilter.
    virtual void initialise() {}

    //==============================================================================
    // Message thread. Nothing while suppressed; otherwise the store takes the
    // value and, hosted, the host is told. The index alone is checked: the
    // store takes values outside 0..1 (the preset tempo carries its BPM).
    void setParameterFromUI (int index, float normalised) override;

    // Tells the active editor, when it has the parameter fan-out (plain 0).
    void forwardToEditor (int index, float value) override;

    // The normalised value; 0 outside 0..649.
    float getParameterValue (int index) override;

    void emptyHook() override {}
    float queryProcessorValue() override { return 0.0f; }

    // -20114 (OSC, message thread) and -20108 (mapped controller, audio
    // thread), unless suppressed: the value inside a host gesture. -20112
    // (a value changed in the store, whoever changed it): the host is told
    // when it has another value. Everything else is ignored. Always 0.
    long handleZEKMessage (ZEKMessage* message) override;

    //==============================================================================
    // A host sees every parameter as a value 0..1. The store's values are
    // such fractions, except the preset tempo's: its tempo in BPM, 0..320,
    // which the presets, OSC and the editor keep; a host sees and writes it
    // as a fraction of that range.
    static constexpr int presetTempoIndex = 637;
    static constexpr float maximumPresetTempo = 320.0f;

    // The host's value of a store value: limited to 0..1, 0 for one that is
    // not a number.
    static float toHostValue (int index, float storeValue) noexcept;
    // The store value of a host's value, which is limited to 0..1 first.
    static float fromHostValue (int index, float hostValue) noexcept;

    // Tells the host listeners the value of every parameter, as if none had
    // been told before. For hosts that learn values only from the plug-in.
    void tellHostEveryValue();

    // Tells the host listeners every value they do not have yet, on the
    // calling thread (not the audio thread).
    void tellHostChangedValues();

    // The index-based JUCE calls, which JUCE 7 deprecates, as plain members
    // for the editor: name and text as the host sees them, and a host gesture
    // (nothing outside 0..649).
    juce::String getIndexedParameterName (int index);
    juce::String getIndexedParameterText (int index);
    void beginIndexedParameterGesture (int index);
    void endIndexedParameterGesture (int index);

    int getNumEngineParameters() override { return numEngineParameters; }
    virtual int queryProcessorCount() { return 0; }

    MidiMessageProcessorInterface* getMidiMessageProcessor() override;
    OscServerInterface* getOscServer() override;
    ParameterManagerBaseInterface* getParameterManager() override;
    ZEKSynthesizerInterface* getSynthesizer() override;
    ZEKPresetManagerInterface* getPresetManager() override { return presetManager; }
    ParameterInfoBase* getParameterInfo() override;
    void* getAuxiliaryObject() override { return auxiliaryObject; }

    // Set and cleared by the preset library around a preset load.
    void setSuppressHostNotification (bool shouldSuppress) override;
    bool isHostNotificationSuppressed() const noexcept { return suppressHostNotification.load(); }

    // True inside the standalone application: the processor was made as its
    // plug-in type, or the application object exists.
    bool isStandalone() const noexcept;

    //==============================================================================
    // The owned objects as their classes, for the product's own code and tests.
    MidiMessageProcessor* getMidiProcessorObject() const noexcept { return midiMessageProcessor; }
    OscServer* getOscServerObject() const noexcept { return oscServer; }
    OscClient* getOscClientObject() const noexcept { return oscClient; }
    ParameterManagerBase* getParameterStore() const noexcept { return parameterManager; }
    OrvaneSynthesizer* getSynthesizerObject() const noexcept { return synthesizer; }
    ParameterMapper* getParameterMapperObject() const noexcept { return parameterMapper; }
    OrvaneParameterInfo* getParameterTable() const noexcept { return parameterInfo; }

    // Told each step of the teardown ("oscServerStopped", "listenersStopped",
    // then "<member> deleted" per object), for diagnostics and tests.
    std::function<void (const char* step)> teardownObserver;

protected:
    // The first teardown steps: the OSC server stops (its thread ends and
    // nothing more is queued), then every owned listener stops listening, so
    // nothing delivered meanwhile reaches a half-deleted graph. Idempotent.
    void beginTeardown();
    void noteTeardownStep (const char* step) const;

    MidiMessageProcessor* midiMessageProcessor = nullptr;
    OscServer* oscServer = nullptr;
    OscClient* oscClient = nullptr;
    ParameterManagerBase* parameterManager = nullptr;
    OrvaneSynthesizer* synthesizer = nullptr;
    ZEKPresetManagerInterface* presetManager = nullptr;
    ParameterMapper* parameterMapper = nullptr;
    OrvaneParameterInfo* parameterInfo = nullptr;
    void* auxiliaryObject = nullptr;
    std::atomic<bool> suppressHostNotification { false };
    int32_t numEngineParameters = 0;

    // 0..649, with the parameter store built.
    bool isParameterIndex (int index) const noexcept;

    // Once the first sound is loaded, whose values a host reads: from then
    // on every value the host has not got is told to it.
    void startHostValues();

    // A host's write (any thread): values outside 0..1 are limited, one that
    // is not a number changes nothing.
    void writeFromHost (int index, float hostValue);

private:
    bool teardownBegun = false;

    // Per parameter, the value the host has: the last one it wrote, or was
    // told, or is about to be told. `writes` is odd while a write is between
    // its mark and the store, so a check made meanwhile leaves the telling to
    // the write's own change message.
    struct HostValue
    {
        std::atomic<float> value { 0.0f };
        std::atomic<uint32_t> writes { 0 };
    };
    std::unique_ptr<HostValue[]> hostValues;

    // Writes a store value, the host's value marked as the one it has (or is
    // about to be told).
    void writeMarked (int index, float storeValue, float hostValue);
    // Tells the host the parameter's value, inside a gesture when asked.
    void tellHost (int index, bool withGesture);
    // Tells the host the value when it has another one. Not on the audio
    // thread: what changes there is told through the gesture route.
    void tellHostIfChanged (int index);

    // A mapped controller moves its parameter on the audio thread, where a
    // plug-in host takes no gesture. Hosted, the processor sends the change to
    // itself on this bus's real-time route and tells the host on the message
    // thread, inside a gesture.
    ZEKMessageBroadcaster hostGestureRoute;

    JUCE_DECLARE_NON_COPYABLE (ZEKAudioProcessor)
};
