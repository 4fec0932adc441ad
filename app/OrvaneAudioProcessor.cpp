#include "app/OrvaneAudioProcessor.h"

#include "app/MessageThreadHold.h"
#include "app/OscClient.h"
#include "app/OscServer.h"
#include "app/ZEKPresetManagerInterface.h"
#include "app/ZEK_ModelManager.h"
#include "catalogue/OrvaneParameterInfo.h"
#include "engine/MidiMessageProcessor.h"
#include "engine/OrvaneSynthesizer.h"
#include "engine/SliceGuard.h"
#include "framework/ParameterManagerBase.h"
#include "framework/ParameterMapper.h"
#include "framework/RealNumberText.h"
#include "framework/XmlBlob.h"
#include "framework/AudioThreadMarker.h"
#include "framework/ZEKFolders.h"
#include "tools/FactoryWavetables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
std::atomic<OrvaneAudioProcessor::PresetLibraryFactory> presetLibraryFactory { nullptr };
std::atomic<OrvaneAudioProcessor::EditorFactory> editorFactory { nullptr };

// A first start finds the factory wavetables: a wavetable folder that is
// missing or holds no table gets the set (all or none) before the engine
// reads it. It costs a first start a quarter of a second of CPU and the
// files' fsyncs (app_bench installFactoryWavetables), once, before the
// engine is built: the audio thread never waits for it. A failure is told
// on standard error and kept for the chooser.
void installFactoryWavetables (OrvaneSynthesizer& synthesizer)
{
    const auto folder = ZEKFolders::getInstance()->wavetablesFolder;
    if (factorywavetables::holdsWavetables (folder))
        return;

    juce::String message;
    if (factorywavetables::install (folder, message) == factorywavetables::InstallResult::failed)
    {
        std::fprintf (stderr, "%s\n", message.toRawUTF8());
        std::fflush (stderr);
        synthesizer.setWavetablesInstallFailure (message);
    }
}

// True when the attribute exists and its first character that is not white
// space is 1, t, T, y or Y.
bool readBoolean (const juce::XmlElement& element, const char* name)
{
    if (! element.hasAttribute (name))
        return false;

    const auto text = element.getStringAttribute (name).trimStart();
    if (text.isEmpty())
        return false;

    const auto c = text[0];
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

// Events the carry buffer keeps even when it is nearly full: losing one would
// leave a note sounding.
bool releasesNotes (const uint8_t* data, int numBytes) noexcept
{
    const int kind = data[0] & 0xf0;
    if (kind == 0x80)
        return true;
    if (kind == 0x90 && numBytes >= 3 && data[2] == 0)
        return true;
    return kind == 0xb0 && numBytes >= 3 && (data[1] == 123 || data[1] == 120);
}

// Vendor tags of the plug-in interface: two ASCII characters in the high 16 bits.
constexpr juce::int32 tagNI = 0x4E49;
constexpr juce::int32 tagni = 0x6E69;
constexpr juce::int32 tagNi = 0x4E69;

// The request numbers of the low 16 bits. A 'Ni' record gives the size of a
// request's value and whether the host also tells its own through 'ni'.
enum VendorRequest : juce::int32
{
    levelRequest = 12,       // 'NI': the int32 3
    viewRequest = 13,        // 'NI': the int32 0; 'ni': the host's view, an int32
    extensionRequest = 28,   // 'NI': whether hostExtensionFlag is set
    versionRequest = 32      // 'NI': the int64 1; 'ni': the host's version, a uint64
};

// The sizes of the requests' values, in bytes.
constexpr juce::pointer_sized_int levelSize = sizeof (int32_t);
constexpr juce::pointer_sized_int viewSize = sizeof (int32_t);
constexpr juce::pointer_sized_int extensionSize = sizeof (bool);
constexpr juce::pointer_sized_int versionSize = sizeof (uint64_t);

// The views 'ni' may tell; any other value is "not embedded".
constexpr int32_t bigView = 1;
constexpr int32_t compactView = 2;

template <typename T>
void writeAt (void* ptr, std::size_t offset, T value) noexcept
{
    std::memcpy (static_cast<char*> (ptr) + offset, &value, sizeof (T));
}

template <typename T>
T readAt (const void* ptr) noexcept
{
    T value;
    std::memcpy (&value, ptr, sizeof (T));
    return value;
}

// The 'Ni' record: a uint64 and, at ptr + 8, a one-byte bool.
void writeRecord (void* ptr, uint64_t size, bool flag) noexcept
{
    if (ptr == nullptr)
        return;
    writeAt<uint64_t> (ptr, 0, size);
    writeAt<uint8_t> (ptr, 8, flag ? 1 : 0);
}
} // namespace

//==============================================================================
void OrvaneAudioProcessor::setPresetLibraryFactory (PresetLibraryFactory factory) noexcept
{
    presetLibraryFactory.store (factory);
}

void OrvaneAudioProcessor::setEditorFactory (EditorFactory factory) noexcept
{
    editorFactory.store (factory);
}

//==============================================================================
OrvaneAudioProcessor::OrvaneAudioProcessor()
{
    carriedMidi.ensureSize (carryCapacityBytes);
}

OrvaneAudioProcessor::~OrvaneAudioProcessor()
{
    // Held as in ~ZEKAudioProcessor: nothing is delivered while parts go.
    const MessageThreadHold messageThreadHeld (wrapperType == wrapperType_LV2);

    beginTeardown();

    // The settings file is written before any engine object goes.
    if (modelManager != nullptr)
    {
        delete modelManager;
        modelManager = nullptr;
        noteTeardownStep ("modelManager deleted");
    }
}

void OrvaneAudioProcessor::initialise()
{
    if (synthesizer != nullptr)
        return;

    // Before anything asks for a folder: the folders fix their root then.
    ZEKFolders::productFolderName = "Orvane-2";

    // The settings store makes the first folder request.
    modelManager = new ZEK_ModelManager();

    // No editor page remembered yet; the default contrast until a state says otherwise.
    savedEditorIndex = -1;
    interfaceContrast = 0.2f;

    // The engine is built before anything that sends to it, at its working
    // rate until the device starts.
    synthesizer = new OrvaneSynthesizer();
    installFactoryWavetables (*synthesizer);
    synthesizer->initialise();
    synthesizer->setSampleRate (88200.0);

    // The controller mappings name their parameters through the table, so the
    // MIDI processor, which reads the mapping file as it is made, comes after it.
    parameterManager = new ParameterManagerBase();
    parameterInfo = new OrvaneParameterInfo();
    midiMessageProcessor = new MidiMessageProcessor (parameterInfo);

    // OSC on "5123" and "5124"; neither starts until the state or the user says so.
    oscServer = new OscServer();
    oscClient = new OscClient();
    parameterMapper = new ParameterMapper();

    // Wired before the parameters exist, so that no change goes unheard.
    parameterManager->addListener (static_cast<ZEKMessageListener*> (this));
    midiMessageProcessor->addDirectListener (this);
    midiMessageProcessor->addDirectListener (synthesizer);
    oscServer->addListener (static_cast<ZEKMessageListener*> (this));
    parameterManager->addListener (oscClient);

    // Each parameter with its table row, the synthesizer as its direct
    // listener and an OSC address.
    numEngineParameters = numParameters;
    for (int i = 0; i < numParameters; ++i)
    {
        auto* parameter = new ParameterBase();
        auto* info = new ParameterInfo();
        parameterInfo->getParameterInfo (i, info);
        parameter->setModuleId (info->moduleId);
        parameter->setParameterId (info->indexInModule);
        parameterManager->addParameter (parameter, info);
        parameter->addDirectListener (synthesizer);
        oscServer->addAddress (i, info->identifier);
    }

    // The preset library last: its first scan loads a sound through everything above.
    if (auto factory = presetLibraryFactory.load())
        presetManager = factory (*this);
    if (presetManager != nullptr)
        presetManager->rescan();

    // A host reads the values of a new instance: from here on it is told
    // every value it does not have.
    startHostValues();
}

//==============================================================================
void OrvaneAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    carriedMidi.ensureSize (carryCapacityBytes);
    if (synthesizer == nullptr)
        return;
    synthesizer->setSampleRate (2.0 * sampleRate);
    synthesizer->startVoiceWorkers (VoiceGroupPool::defaultNumWorkers(), sampleRate, maximumBlockSize);

    // An LV2 host learns values only from the plug-in's messages, and its
    // wrapper starts listening after the processor was made and its sound
    // loaded: this is the first call it makes with its listener in place.
    if (wrapperType == wrapperType_LV2)
        tellHostEveryValue();

    // The arpeggiator's first tick after it is made runs its enable change,
    // which releases every key. Run it now, before any note: otherwise a note
    // at the first sample of the first block is released as it starts.
    if (auto* arpeggiator = synthesizer->getArpeggiator(); arpeggiator != nullptr && ! firstArpeggiatorTickDone
                                                                  && synthesizer->getNumSlices() == 0)
    {
        const SliceGuard guard (midiMessageProcessor != nullptr ? &midiMessageProcessor->getLock() : nullptr,
                                &arpeggiator->getLock(), &synthesizer->getEngineLock());
        if (guard.isLocked())
        {
            arpeggiator->processTick();
            firstArpeggiatorTickDone = true;
        }
    }
}

void OrvaneAudioProcessor::releaseResources()
{
    // No audio callback runs now: the voice workers need not wait for one.
    if (synthesizer != nullptr)
        synthesizer->stopVoiceWorkers();
}

bool OrvaneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    if (layout.outputBuses.isEmpty())
        return false;

    const auto main = layout.getMainOutputChannelSet();
    return main == juce::AudioChannelSet::mono() || main == juce::AudioChannelSet::stereo();
}

OrvaneAudioProcessor::HostTiming OrvaneAudioProcessor::readHostTiming() const
{
    HostTiming timing;
    auto* head = getPlayHead();
    if (head == nullptr)
        return timing;

    const auto position = head->getPosition();
    if (! position.hasValue())
        return timing;

    timing.hasPosition = true;
    timing.samples = position->getTimeInSamples().orFallback (0);
    timing.playing = position->getIsPlaying();

    if (const auto bpm = position->getBpm())
    {
        timing.hasTempo = true;
        timing.bpm = *bpm;
    }
    return timing;
}

void OrvaneAudioProcessor::applyHostTiming (const HostTiming& timing)
{
    if (! timing.hasPosition)
        return;

    synthesizer->setHostPosition (timing.samples, timing.playing);
    if (timing.hasTempo)
        synthesizer->setHostTempo (timing.bpm);
}

bool OrvaneAudioProcessor::carryEvent (const uint8_t* data, int numBytes)
{
    // The buffer's storage was reserved on the message thread; staying inside
    // it keeps the insert from allocating.
    const int needed = static_cast<int> (sizeof (int32_t) + sizeof (uint16_t)) + numBytes;
    const int room = releasesNotes (data, numBytes) ? carryCapacityBytes
                                                    : carryCapacityBytes - carryNoteOffReserveBytes;
    if (carriedMidi.data.size() + needed > room)
    {
        droppedMidiEvents.fetch_add (1, std::memory_order_relaxed);
        return false;
    }

    // Events at one position keep the order they were added in.
    carriedMidi.addEvent (data, numBytes, 0);
    return true;
}

void OrvaneAudioProcessor::carryPendingEvents (const juce::MidiBuffer& midi, int fromSample)
{
    for (auto it = midi.findNextSamplePosition (fromSample); it != midi.cend(); ++it)
    {
        const auto event = *it;
        // The dispatch acts on nothing longer (system exclusive is skipped).
        if (event.numBytes >= 1 && event.numBytes <= 3)
            carryEvent (event.data, event.numBytes);
    }
}

void OrvaneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const AudioThreadMarker audioThread;

    const int n = buffer.getNumSamples();
    const int channels = getTotalNumOutputChannels();
    const bool canCopy = (channels == 1 || channels == 2) && buffer.getNumChannels() >= channels;

    if (synthesizer == nullptr || midiMessageProcessor == nullptr)
    {
        buffer.clear();
        return;
    }

    HostTiming timing;
    if (! isStandalone())
        timing = readHostTiming();
    bool timingPending = timing.hasPosition;
    if (timing.hasTempo)
        lastHostTempo.store (timing.bpm, std::memory_order_relaxed);

    auto* arpeggiator = synthesizer->getArpeggiator();
    const RecursivePriorityMutex* arpeggiatorLock = arpeggiator != nullptr ? &arpeggiator->getLock() : nullptr;
    const auto& midiLock = midiMessageProcessor->getLock();
    const auto& engineLock = synthesizer->getEngineLock();

    if (n <= 0)
    {
        // Nothing to render; the host's timing still reaches the engine.
        if (timingPending)
        {
            const SliceGuard guard (&midiLock, arpeggiatorLock, &engineLock);
            if (guard.isLocked())
                applyHostTiming (timing);
        }
        carryPendingEvents (midi, 0);
        return;
    }

    // Engine output 0 and output 1 of one slice.
    float engineOut0[sliceLength];
    float engineOut1[sliceLength];
    float* outputs[2] = { engineOut0, engineOut1 };

    // Events before this position have been dispatched.
    int dispatchedUpTo = 0;

    for (int start = 0; start < n; start += sliceLength)
    {
        const int length = std::min (sliceLength, n - start);

        // Only the short last slice renders into cleared buffers.
        if (length < sliceLength)
        {
            std::fill (engineOut0, engineOut0 + sliceLength, 0.0f);
            std::fill (engineOut1, engineOut1 + sliceLength, 0.0f);
        }

        bool rendered = false;
        {
            const SliceGuard guard (&midiLock, arpeggiatorLock, &engineLock);
            if (guard.isLocked())
            {
                if (timingPending)
                {
                    applyHostTiming (timing);
                    timingPending = false;
                }

                // What earlier slices could not dispatch goes first, in order.
                if (! carriedMidi.isEmpty())
                {
                    midiMessageProcessor->processMidiBuffer (carriedMidi, 0, std::numeric_limits<int>::max());
                    carriedMidi.clear();
                }

                midiMessageProcessor->processMidiBuffer (midi, dispatchedUpTo, start + length - dispatchedUpTo);
                dispatchedUpTo = start + length;

                synthesizer->render (outputs, length);
                rendered = true;
            }
        }

        // A lock is held elsewhere: the render makes silence when it cannot
        // take its own locks, and the slice's events wait.
        if (! rendered)
            synthesizer->render (outputs, length);

        if (canCopy)
        {
            buffer.copyFrom (0, start, engineOut1, length);
            if (channels == 2)
                buffer.copyFrom (1, start, engineOut0, length);
        }
    }

    carryPendingEvents (midi, dispatchedUpTo);
}

//==============================================================================
const juce::String OrvaneAudioProcessor::getProgramName (int)
{
    const auto name = presetManager != nullptr ? presetManager->getCurrentPresetName() : juce::String();
    return name.isNotEmpty() ? name : juce::String ("untitled");
}

juce::AudioProcessorEditor* OrvaneAudioProcessor::createEditor()
{
    if (auto factory = editorFactory.load())
        return factory (*this);
    return nullptr;
}

bool OrvaneAudioProcessor::hasEditor() const
{
    // Without a display the plug-in's JUCE opens none, and an editor would
    // have nowhere to go: a VST3 host is offered none. (The LV2's interface
    // is declared in its bundle when it is built; a host opens it in a window
    // of its own, which only a host with a display has.)
    if (wrapperType == wrapperType_VST3 && juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        return false;
    return editorFactory.load() != nullptr;
}

//==============================================================================
void OrvaneAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    juce::XmlElement state ("stateinfo");

    // Without a current preset the block says so by having no preset child,
    // so a host never keeps an older sound as if it were the current one.
    auto preset = std::make_unique<juce::XmlElement> ("Orvane_Preset");
    bool unsaved = false;
    const bool hasPreset = presetManager != nullptr && presetManager->writeStateXml (*preset, unsaved);
    if (hasPreset)
        state.addChildElement (preset.release());
    else
        unsaved = false;

    state.setAttribute ("currentprogramunsaved", unsaved ? 1 : 0);

    if (oscServer != nullptr && oscServer->isRunning())
    {
        state.setAttribute ("oscenabled", 1);
        state.setAttribute ("oscport", oscServer->getPort());
    }
    else
    {
        state.setAttribute ("oscenabled", 0);
    }

    state.setAttribute ("interfacecontrast", formatRealNumber (static_cast<double> (interfaceContrast), 20));
    state.setAttribute ("appleremote", static_cast<int> (appleRemote));

    writeXmlBlob (state, destination);
}

void OrvaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto state = readXmlBlob (data, sizeInBytes);
    if (state == nullptr || ! state->getTagName().equalsIgnoreCase ("stateinfo"))
        return;

    const bool unsaved = readBoolean (*state, "currentprogramunsaved");

    int presetsFound = 0;
    for (auto* child : state->getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("Orvane_Preset"))
            continue;
        ++presetsFound;
        if (presetManager != nullptr)
            presetManager->readStateXml (*child, unsaved);
    }

    if (presetsFound == 0)
    {
        const auto uid = state->getStringAttribute ("currentprogram", "error");
        if (uid != "error" && presetManager != nullptr)
            presetManager->loadPresetByUid (uid);
    }

    // An LV2 host learns values only from the plug-in's messages, which its
    // wrapper sends in the next block: the restored values are told now, not
    // when the message thread gets to them, so that block has them.
    if (wrapperType == wrapperType_LV2)
        tellHostChangedValues();

    // The OSC step comes after the sound, whether a preset was found or not.
    if (oscServer == nullptr)
        return;

    if (readBoolean (*state, "oscenabled"))
    {
        const auto port = state->getStringAttribute ("oscport", "error");
        if (port != "error")
            oscServer->restart (port);   // a bad or busy port leaves it stopped
    }
    else if (oscServer->isRunning())
    {
        oscServer->stop();
    }
}

//==============================================================================
juce::pointer_sized_int OrvaneAudioProcessor::handleVstManufacturerSpecific (juce::int32 index,
                                                                            juce::pointer_sized_int value,
                                                                            void* ptr, float)
{
    const auto tag = static_cast<juce::int32> ((static_cast<juce::uint32> (index) >> 16) & 0xffff);
    const auto request = static_cast<juce::int32> (static_cast<juce::uint32> (index) & 0xffff);

    if (tag == tagNI)
    {
        switch (request)
        {
            case levelRequest:
                if (ptr == nullptr)
                    return 0;
                writeAt<int32_t> (ptr, 0, 3);
                return 1;
            case viewRequest:
                if (ptr == nullptr)
                    return 0;
                writeAt<int32_t> (ptr, 0, 0);
                return 1;
            case extensionRequest:
                return hostExtensionFlag ? 1 : 0;
            case versionRequest:
                if (ptr == nullptr)
                    return 0;
                writeAt<int64_t> (ptr, 0, 1);
                return 1;
            default:
                return 0;
        }
    }

    if (tag == tagni)
    {
        if (request == viewRequest && ptr != nullptr && value == viewSize)
        {
            const auto view = readAt<int32_t> (ptr);
            std::printf ("Set the plugin to %s view\n",
                         view == bigView ? "big" : view == compactView ? "compact" : "not embedded");
            std::fflush (stdout);
            return 1;
        }
        if (request == versionRequest && ptr != nullptr && value == versionSize)
        {
            std::printf ("Current nks version of the host is: %llu\n",
                         static_cast<unsigned long long> (readAt<uint64_t> (ptr)));
            std::fflush (stdout);
            return 1;
        }
        return 0;
    }

    if (tag == tagNi)
    {
        switch (request)
        {
            case levelRequest: writeRecord (ptr, levelSize, false); return 1;
            case viewRequest: writeRecord (ptr, viewSize, true); return 1;
            case extensionRequest:
                if (! hostExtensionFlag)
                    return 0;
                writeRecord (ptr, extensionSize, false);
                return 1;
            case versionRequest: writeRecord (ptr, versionSize, true); return 1;
            default: return 0;
        }
    }

    return 0;
}

//==============================================================================
juce::AudioProcessor* createPluginFilter()
{
    auto* processor = new OrvaneAudioProcessor();
    static_cast<ZEKAudioProcessor*> (processor)->initialise();
    return processor;
}
