#pragma once

#include "app/ZEKAudioProcessor.h"
#include "framework/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

class ZEK_ModelManager;

// The product's audio processor: builds the whole engine side in
// initialise(), renders device blocks in 32-sample slices, keeps the
// processor state and answers the host's calls.
//
// Real time: processBlock marks its thread as the audio thread and takes the
// slice guard (MIDI processor, arpeggiator and engine locks, each only
// try-locked) once per slice around the slice's MIDI dispatch and render.
// When the guard fails the slice is silent and its MIDI waits for the next
// slice that gets the guard; MIDI still waiting at the end of the block is
// carried into a buffer reserved beforehand and dispatched first in the next
// block. Nothing in the callback allocates or waits.
class OrvaneAudioProcessor : public ZEKAudioProcessor,
                             public juce::VSTCallbackHandler
{
public:
    static constexpr int sliceLength = 32;
    static constexpr int numParameters = ::numParameters;

    //==============================================================================
    // How the product's parts above this library are made. Whoever links the
    // product sets them once, on the message thread, before the first
    // processor is created; unset, the processor has no preset library (no
    // sound is loaded) and no editor.
    using PresetLibraryFactory = ZEKPresetManagerInterface* (*) (ZEKAudioProcessorInterface& processor);
    using EditorFactory = juce::AudioProcessorEditor* (*) (OrvaneAudioProcessor& processor);

    static void setPresetLibraryFactory (PresetLibraryFactory factory) noexcept;
    static void setEditorFactory (EditorFactory factory) noexcept;

    //==============================================================================
    OrvaneAudioProcessor();

    // The OSC server stops, the owned listeners stop listening, the settings
    // store is deleted (writing its file), then the framework part deletes
    // the engine objects.
    ~OrvaneAudioProcessor() override;

    // Builds the graph and loads a sound. Once per processor (later calls do
    // nothing); createPluginFilter calls it.
    void initialise() override;

    //==============================================================================
    // The engine runs at twice the device rate.
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    // Device channel 0 takes engine output 1, channel 1 engine output 0; a
    // mono output takes engine output 1 alone. Outside the standalone
    // application the host's tempo and position are read before the slices
    // and handed to the engine at the start of the first slice that gets the
    // guard.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    // One output bus, mono or stereo; inputs are not looked at.
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;
    bool canAddBus (bool) const override { return false; }
    bool canRemoveBus (bool) const override { return false; }

    //==============================================================================
    const juce::String getName() const override { return "Orvane2"; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool supportsMPE() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    // Not in a VST3 whose process has no display (no DISPLAY).
    bool hasEditor() const override;

    // One program: the current sound. Its name is the current preset's
    // ("untitled" when there is none).
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override {}

    //==============================================================================
    // "stateinfo" in the stored-document envelope: the current preset, whether
    // it was never saved, the OSC server's state and port, and two interface
    // values. Without a current preset the block holds the attributes only.
    void getStateInformation (juce::MemoryBlock& destination) override;

    // Restores the sound, then starts, restarts or stops the OSC server. A
    // block that is not a state changes nothing.
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // The host's index-based parameter calls (host index = parameter index).
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    int getNumParameters() override;
    const juce::String getParameterName (int index) override;     // " " below 0, "" above 649
    using juce::AudioProcessor::getParameterName;
    // Values as hosts see them (toHostValue). A write outside 0..1 is
    // limited, one that is not a number or while suppressed changes nothing.
    float getParameter (int index) override;                       // 0 outside 0..649
    void setParameter (int index, float normalised) override;
    const juce::String getParameterText (int index) override;      // 3 decimals
    using juce::AudioProcessor::getParameterText;
    float getParameterDefaultValue (int index) override;           // the current value
    bool isParameterAutomatable (int index) const override;
    // The framework's id (the index as text), except in an LV2 build: see the definition.
    juce::String getParameterID (int index) override;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    //==============================================================================
    // Vendor requests of the plug-in interface (tags 'NI', 'ni', 'Ni').
    juce::pointer_sized_int handleVstManufacturerSpecific (juce::int32 index, juce::pointer_sized_int value,
                                                           void* ptr, float opt) override;

    //==============================================================================
    ZEK_ModelManager* getModelManager() const noexcept { return modelManager; }

    // The editor's open drawer page, -1 when closed; kept while the editor is closed.
    int getSavedEditorIndex() const noexcept { return savedEditorIndex; }
    void setSavedEditorIndex (int index) noexcept { savedEditorIndex = index; }

    float getInterfaceContrast() const noexcept { return interfaceContrast; }

    // The last tempo the host's play head reported in processBlock (NaN and
    // infinities as reported), or a value <= 0 when none has come. Any thread.
    double getLastHostTempo() const noexcept { return lastHostTempo.load (std::memory_order_relaxed); }

    // MIDI events dropped because the carry buffer was full (only while the
    // engine lock is held elsewhere for a long time); note-offs go last.
    uint64_t getNumDroppedMidiEvents() const noexcept { return droppedMidiEvents.load (std::memory_order_relaxed); }

    // Room of the carry buffer, in bytes (about 9 bytes per event).
    static constexpr int carryCapacityBytes = 32768;
    static constexpr int carryNoteOffReserveBytes = 8192;

private:
    struct HostTiming
    {
        bool hasPosition = false;
        bool hasTempo = false;
        int64_t samples = 0;
        bool playing = false;
        double bpm = 0.0;
    };

    HostTiming readHostTiming() const;
    void applyHostTiming (const HostTiming& timing);
    void carryPendingEvents (const juce::MidiBuffer& midi, int fromSample);
    bool carryEvent (const uint8_t* data, int numBytes);

    bool hostExtensionFlag = false;
    int32_t savedEditorIndex = -1;
    float interfaceContrast = 0.2f;
    int32_t appleRemote = 0;
    ZEK_ModelManager* modelManager = nullptr;

    // Events whose slices did not get the guard, kept for the next block;
    // touched only by the audio callback.
    juce::MidiBuffer carriedMidi;
    bool firstArpeggiatorTickDone = false;   // by prepareToPlay, before any render
    std::atomic<uint64_t> droppedMidiEvents { 0 };

    // Written by the audio callback, read by the editor; a play head may be
    // asked only inside processBlock.
    std::atomic<double> lastHostTempo { 0.0 };

    JUCE_DECLARE_NON_COPYABLE (OrvaneAudioProcessor)
};

// Creates a processor with its graph built and a sound loaded. Message thread;
// the caller owns the result.
juce::AudioProcessor* createPluginFilter();
