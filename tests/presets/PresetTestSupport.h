#pragma once

#include "app/ZEKAudioProcessorInterface.h"
#include "catalogue/OrvaneParameterInfo.h"
#include "engine/MidiMessageProcessor.h"
#include "engine/OrvaneSynthesizer.h"
#include "framework/ParameterManagerBase.h"
#include "framework/ZEKFolders.h"
#include "presets/OrvanePresetManager.h"
#include "tests/support/TempFolder.h"

#include <memory>
#include <tuple>
#include <vector>

namespace presettest
{
struct ProcessorOptions
{
    // A real MIDI processor whose mapping file lives in this folder; none
    // when the folder is unset.
    juce::File midiRoot;

    // The engine reads its wavetables here (none by default).
    juce::File wavetables;

    // The store starts delivering synchronously (as during a preset load) or
    // queued (as in the audio processor).
    bool synchronous = true;
};

// The engine-side objects as the audio processor builds them: the built
// synthesizer (no wavetables), the parameter store filled from the real
// parameter table with the synthesizer on every parameter's direct list.
// The store delivers synchronously, as during a preset load.
class TestProcessor final : public ZEKAudioProcessorInterface
{
public:
    explicit TestProcessor (const ProcessorOptions& options = {});
    ~TestProcessor();

    void setParameterFromUI (int index, float normalised) override { store.setParameterNormalised (index, normalised); }
    void forwardToEditor (int, float) override {}
    float getParameterValue (int index) override;
    void emptyHook() override {}
    float queryProcessorValue() override { return 0.0f; }
    ZEKPresetManagerInterface* getPresetManager() override { return nullptr; }
    MidiMessageProcessorInterface* getMidiMessageProcessor() override { return midi.get(); }
    ZEKSynthesizerInterface* getSynthesizer() override { return synth.get(); }
    ParameterManagerBaseInterface* getParameterManager() override { return &store; }
    ParameterInfoBase* getParameterInfo() override { return &table; }
    void* getAuxiliaryObject() override { return nullptr; }
    int getNumEngineParameters() override { return store.getNumParameters(); }
    void setSuppressHostNotification (bool shouldSuppress) override { suppressed = shouldSuppress; }
    OscServerInterface* getOscServer() override { return nullptr; }

    std::unique_ptr<OrvaneSynthesizer> synth;
    ParameterManagerBase store;
    OrvaneParameterInfo table;
    std::unique_ptr<MidiMessageProcessor> midi;
    bool suppressed = false;
};

// A library over its own processor and application root. Several libraries
// may share one root (pass it in).
class Library
{
public:
    explicit Library (const juce::File& root);

    // With the processor options given; `startUp` runs the library's start-up
    // (scan, snapshots, slot models, first preset) instead.
    Library (const juce::File& root, const ProcessorOptions& options, bool startUp);

    OrvanePresetManager* operator->() noexcept { return &manager; }
    OrvanePresetManager& operator*() noexcept { return manager; }

    OrvaneSynthesizer& engine() { return *processor.synth; }
    ParameterManagerBase& store() { return processor.store; }
    float value (int index);
    void set (int index, float value) { processor.store.setParameterNormalised (index, value); }
    ModuleIdentifierBase* id (int moduleId) { return processor.synth->getModuleIdentifier (moduleId); }
    bool isActive (int moduleId) { return processor.synth->getModuleState (id (moduleId)) != 0; }

    // Applies a document as a load does: connections cleared first.
    PresetApplyResult load (const juce::XmlElement& document);

    ZEKFolders folders;
    TestProcessor processor;
    OrvanePresetManager manager;
};

// A library over a fresh temporary root of its own.
struct FreshLibrary
{
    testsupport::TempFolder root;
    Library library { root.getFile() };

    OrvanePresetManager* operator->() noexcept { return &*library; }
};

// Everything a document can change, for comparisons.
struct ConnectionState
{
    int source, sourcePin, destination, destinationPin, slot;
    float amount;
    bool operator== (const ConnectionState& o) const
    {
        return std::tie (source, sourcePin, destination, destinationPin, slot, amount)
               == std::tie (o.source, o.sourcePin, o.destination, o.destinationPin, o.slot, o.amount);
    }
};

struct SlotState
{
    int alternative;
    bool on;
    std::vector<std::pair<bool, juce::String>> marks;
    bool operator== (const SlotState& o) const { return alternative == o.alternative && on == o.on && marks == o.marks; }
};

struct Capture
{
    std::vector<uint32_t> valueBits;   // 650 normalised values, bit for bit
    std::vector<SlotState> slots;      // slot ids 1..21
    std::vector<ConnectionState> connections;
    std::vector<int> activeModules;    // ModuleIds 0..91

    bool operator== (const Capture& o) const
    {
        return valueBits == o.valueBits && slots == o.slots && connections == o.connections && activeModules == o.activeModules;
    }
};

Capture capture (Library& library);
Capture capture (OrvanePresetManager& manager, TestProcessor& processor);
// The same over any processor (the audio processor's, in the fuzz harnesses).
Capture capture (OrvanePresetManager& manager, ZEKAudioProcessorInterface& processor, OrvaneSynthesizer& engine);

// What differs between two captures, for failure messages.
juce::String describeDifference (const Capture& a, const Capture& b);

std::vector<ConnectionState> connections (OrvaneSynthesizer& engine);

// Records slot and preset-manager notifications in order.
struct RecordingSlotListener : SlotListener
{
    struct Call
    {
        int slot, alternative;
        bool on;
        bool operator== (const Call& o) const { return slot == o.slot && alternative == o.alternative && on == o.on; }
    };
    void slotChanged (int slot, int alternative, bool on) override { calls.push_back ({ slot, alternative, on }); }
    std::vector<Call> calls;
};

struct RecordingPresetListener : PresetManagerListener
{
    void presetManagerChanged (int code, int argument) override { calls.emplace_back (code, argument); }
    std::vector<std::pair<int, int>> calls;
};

// The element of a preset document, parsed from text (asserts it parses).
std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

// A document "Orvane_Preset" holding the given children text.
std::unique_ptr<juce::XmlElement> presetDocument (const juce::String& children);

// The bytes of a file, empty when it cannot be read.
juce::MemoryBlock readBytes (const juce::File& file);

// The document of a stored file, or null.
std::unique_ptr<juce::XmlElement> readDocument (const juce::File& file);

// Stores a document text as an XmlBlob file.
void writeBlobFile (const juce::File& file, const juce::String& xmlText);

// Parameter index of a named parameter of a ModuleId (-1 when none).
int parameterOf (int moduleId, const char* name);
} // namespace presettest
