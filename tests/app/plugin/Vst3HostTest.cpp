// The built Orvane2.vst3 loaded the way a DAW loads it: JUCE's VST3 hosting
// scans the bundle, instantiates it, prepares it, feeds it blocks with MIDI,
// a play head and state, opens its editor and releases it.

#include "tests/support/ResidentMemory.h"
#include "tests/app/plugin/CapturePng.h"
#include "tests/app/plugin/HostSounds.h"
#include "tests/app/plugin/LearnOverlayProbe.h"
#include "tests/app/plugin/StateRestoreRows.h"
#include "tests/app/standalone/StandalonePeers.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/OutputCapture.h"
#include "tests/support/RowName.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

// The SDK's interfaces, for what JUCE's hosting does not show: the program
// lists of a plug-in with a single program.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor", "-Wunused-parameter", "-Wextra-semi")
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <dirent.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vst3_host_test
{
namespace
{
using standalonetest::findPeriod;
using standalonetest::peak;
using standalonetest::rms;

constexpr int numParameters = 650;

using testsupport::pumpFor;
using testsupport::pumpMessages;

// The bundle's description, scanned once per process.
const juce::PluginDescription& description()
{
    static const juce::PluginDescription found = [] {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, ORVANE_VST3_BUNDLE);
        return types.size() == 1 ? *types[0] : juce::PluginDescription();
    }();
    return found;
}

std::unique_ptr<juce::AudioPluginInstance> instantiate (double rate = 48000.0, int maxBlock = 8192)
{
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (description(), rate, maxBlock, error);
    EXPECT_NE (instance, nullptr) << error;
    if (instance != nullptr)
    {
        // As a DAW starts a track: buses as the plug-in declares them, then
        // prepared (a second prepare with the same figures does nothing).
        instance->releaseResources();
        instance->prepareToPlay (rate, maxBlock);
    }
    return instance;
}

struct Event
{
    int64_t sample;
    juce::MidiMessage message;
};

// One note: on at `on`, off at `off`.
std::vector<Event> note (int number, int64_t on, int64_t off, juce::uint8 velocity = 100)
{
    return { { on, juce::MidiMessage::noteOn (1, number, velocity) },
             { off, juce::MidiMessage::noteOff (1, number) } };
}

struct Render
{
    std::vector<float> left, right;
};

// Renders `total` samples in blocks whose sizes come from `nextBlock`, the
// events placed in the block that holds them at their offset.
class Renderer
{
public:
    Renderer (juce::AudioPluginInstance& p, int64_t totalSamples) : plugin (p), total (totalSamples)
    {
        out.left.reserve ((size_t) total);
        out.right.reserve ((size_t) total);
    }

    void renderBlock (int size, const std::vector<Event>& events)
    {
        juce::AudioBuffer<float> buffer (std::max (2, plugin.getTotalNumOutputChannels()), size);
        buffer.clear();
        juce::MidiBuffer midi;
        for (const auto& e : events)
            if (e.sample >= position && e.sample < position + size)
                midi.addEvent (e.message, (int) (e.sample - position));
        plugin.processBlock (buffer, midi);
        for (int i = 0; i < size; ++i)
        {
            out.left.push_back (buffer.getSample (0, i));
            out.right.push_back (buffer.getSample (1, i));
        }
        position += size;
    }

    bool done() const noexcept { return position >= total; }
    int64_t remaining() const noexcept { return total - position; }
    Render take() { return std::move (out); }

private:
    juce::AudioProcessor& plugin;
    int64_t total;
    int64_t position = 0;
    Render out;
};

Render render (juce::AudioPluginInstance& plugin, int64_t total, const std::vector<Event>& events,
               const std::function<int()>& nextBlock)
{
    Renderer renderer (plugin, total);
    while (! renderer.done())
        renderer.renderBlock ((int) std::min<int64_t> (nextBlock(), renderer.remaining()), events);
    return renderer.take();
}

// A VST3 host hands parameter changes to the plug-in with the next block.
void deliverParameterChanges (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> buffer (2, 32);
    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);
    testsupport::drainMessages();
}

Render renderFresh (int64_t total, const std::vector<Event>& events, const std::function<int()>& nextBlock,
                    double rate = 48000.0)
{
    auto plugin = instantiate (rate);
    if (plugin == nullptr)
        return {};
    auto result = render (*plugin, total, events, nextBlock);
    plugin->releaseResources();
    return result;
}

std::function<int()> fixedBlocks (int size)
{
    return [size] { return size; };
}

juce::MemoryBlock stateOf (juce::AudioProcessor& plugin)
{
    juce::MemoryBlock block;
    plugin.getStateInformation (block);
    return block;
}

double noteFrequency (int number)
{
    return 440.0 * std::pow (2.0, (number - 69) / 12.0);
}

// The program names as the SDK's validator reads them: every program list of
// the plug-in's unit interface, which JUCE's hosting reads only when there is
// more than one program.
std::vector<juce::String> programNamesOf (juce::AudioPluginInstance& plugin)
{
    std::vector<juce::String> names;
    struct Client : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::FUnknown* component = nullptr;
    } client;
    plugin.getExtensions (client);
    auto* component = client.component;
    void* found = nullptr;
    if (component == nullptr || component->queryInterface (Steinberg::Vst::IUnitInfo_iid, &found) != Steinberg::kResultOk
        || found == nullptr)
        return names;

    auto* units = static_cast<Steinberg::Vst::IUnitInfo*> (found);
    for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
    {
        Steinberg::Vst::ProgramListInfo info {};
        if (units->getProgramListInfo (list, info) != Steinberg::kResultOk)
            continue;
        for (Steinberg::int32 k = 0; k < info.programCount; ++k)
        {
            Steinberg::Vst::String128 name {};
            if (units->getProgramName (info.id, k, name) == Steinberg::kResultOk)
                names.emplace_back (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name)));
        }
    }
    units->release();
    return names;
}

// Thread names of this process.
// The process's threads by id, with their names for the failure message.
std::map<long, std::string> threadsById()
{
    std::map<long, std::string> threads;
    if (auto* dir = opendir ("/proc/self/task"))
    {
        while (auto* entry = readdir (dir))
        {
            if (entry->d_name[0] == '.')
                continue;
            juce::File comm ("/proc/self/task/" + juce::String (entry->d_name) + "/comm");
            threads[std::atol (entry->d_name)] = comm.loadFileAsString().trim().toStdString();
        }
        closedir (dir);
    }
    return threads;
}

// Threads running now that were not running at the baseline. Ids, not names:
// a thread of an earlier test may end in the meantime without hiding a new one.
std::vector<std::string> threadsStartedSince (const std::map<long, std::string>& baseline)
{
    std::vector<std::string> started;
    for (const auto& [id, name] : threadsById())
        if (baseline.count (id) == 0)
            started.push_back (name + " (" + std::to_string (id) + ")");
    return started;
}

int freeUdpPort()
{
    const int fd = socket (AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = 0;
    bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address));
    socklen_t length = sizeof (address);
    getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length);
    close (fd);
    return ntohs (address.sin_port);
}

// Whether a socket of this machine listens on the UDP port.
bool udpPortTaken (int port)
{
    const int fd = socket (AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = htons ((uint16_t) port);
    const bool taken = bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0 && errno == EADDRINUSE;
    close (fd);
    return taken;
}

// The host keeps the plug-in's own state block in base64 inside an XML
// document of its own ("IComponent").
std::unique_ptr<juce::XmlElement> pluginState (const juce::MemoryBlock& hostState)
{
    auto host = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = host != nullptr ? host->getChildByName ("IComponent") : nullptr;
    if (component == nullptr)
        return {};
    juce::MemoryBlock inner;
    inner.fromBase64Encoding (component->getAllSubText());
    return juce::AudioProcessor::getXmlFromBinary (inner.getData(), (int) inner.getSize());
}

juce::MemoryBlock pluginStateBytes (const juce::MemoryBlock& hostState)
{
    auto host = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = host != nullptr ? host->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock inner;
    if (component != nullptr)
        inner.fromBase64Encoding (component->getAllSubText());
    return inner;
}

juce::MemoryBlock withPluginStateBytes (const juce::MemoryBlock& hostState, const juce::MemoryBlock& inner)
{
    auto host = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = host != nullptr ? host->getChildByName ("IComponent") : nullptr;
    if (component == nullptr)
        return {};
    component->deleteAllTextElements();
    component->addTextElement (inner.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*host, result);
    return result;
}

juce::MemoryBlock withPluginState (const juce::MemoryBlock& hostState, const juce::XmlElement& state)
{
    juce::MemoryBlock inner;
    juce::AudioProcessor::copyXmlToBinary (state, inner);
    return withPluginStateBytes (hostState, inner);
}

// The state with its OSC input switched on at a port.
juce::MemoryBlock withOscInput (const juce::MemoryBlock& hostState, int port)
{
    auto state = pluginState (hostState);
    if (state == nullptr)
        return {};
    state->setAttribute ("oscenabled", "1");
    state->setAttribute ("oscport", port);
    return withPluginState (hostState, *state);
}

// Before an editor is open the plug-in's JUCE runs its messages on a thread of
// its own, and tells the host from there: the calls are kept under a lock.
class RecordingHostListener : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        add ("set " + std::to_string (index) + " " + juce::String (value, 3).toStdString());
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        add ("begin " + std::to_string (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        add ("end " + std::to_string (index));
    }

    std::vector<std::string> calls() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return recorded;
    }

    bool heard (const std::string& call) const
    {
        const auto all = calls();
        return std::find (all.begin(), all.end(), call) != all.end();
    }

    void clear()
    {
        const std::lock_guard<std::mutex> guard (lock);
        recorded.clear();
    }

private:
    void add (std::string call)
    {
        const std::lock_guard<std::mutex> guard (lock);
        recorded.push_back (std::move (call));
    }

    mutable std::mutex lock;
    std::vector<std::string> recorded;
};

class FixedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeInSamples (0);
        info.setIsPlaying (true);
        return info;
    }

    bool hasPosition = true;
    double bpm = 120.0;
};

bool allFinite (const Render& r)
{
    auto finite = [] (float x) { return std::isfinite (x); };
    return std::all_of (r.left.begin(), r.left.end(), finite) && std::all_of (r.right.begin(), r.right.end(), finite);
}

class Vst3Host : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ (description().name, "Orvane2") << "the bundle was not found at " << ORVANE_VST3_BUNDLE; }
};

//==============================================================================
TEST_F (Vst3Host, TheScanFindsOneInstrumentWithOurIdentity)
{
    const auto& d = description();
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_EQ (d.manufacturerName, "ZEK");
    EXPECT_EQ (d.version, "2.2.1");
    EXPECT_TRUE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 0);
    EXPECT_EQ (d.numOutputChannels, 2);

    auto plugin = instantiate();
    ASSERT_NE (plugin, nullptr);
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
}

//==============================================================================
// Names are the short names, texts the normalised value with 3 decimals.
struct ParameterRow
{
    int index;
    const char* name;
};

class Vst3HostParameters : public Vst3Host, public ::testing::WithParamInterface<ParameterRow> {};

TEST_P (Vst3HostParameters, NameAndTextAsTheProcessorGivesThem)
{
    auto plugin = instantiate();
    ASSERT_NE (plugin, nullptr);
    const auto& parameters = plugin->getParameters();
    ASSERT_GT (parameters.size(), numParameters);

    auto* parameter = parameters[GetParam().index];
    EXPECT_EQ (parameter->getName (1024), GetParam().name);

    // Three decimals, trailing zeros dropped as everywhere in the program.
    const std::vector<std::pair<float, const char*>> texts {
        { 0.0f, "0.0" }, { 0.25f, "0.25" }, { 0.5f, "0.5" }, { 0.1234f, "0.123" }, { 0.9996f, "1.0" }, { 1.0f, "1.0" },
    };
    for (const auto& [value, text] : texts)
    {
        parameter->setValueNotifyingHost (value);
        deliverParameterChanges (*plugin);
        EXPECT_EQ (parameter->getCurrentValueAsText(), text) << "value " << value;
        EXPECT_FLOAT_EQ (parameter->getValue(), value);
    }
}

INSTANTIATE_TEST_SUITE_P (Rows, Vst3HostParameters,
                          ::testing::Values (ParameterRow { 0, "Keyb1 Glide1" },
                                             ParameterRow { 3, "ADSR1 Attack" },
                                             ParameterRow { 100, "Mixer 1 Ch5 Level" },
                                             ParameterRow { 255, "LFO5 Delay" },
                                             ParameterRow { 500, "FxPhaser3Mix" },
                                             ParameterRow { 567, "Arp 1 Pattern" },
                                             ParameterRow { 649, "Global_Configuration_UnSaved1 440_On" }),
                          [] (const auto& info) { return "Index" + std::to_string (info.param.index); });

// A DAW stores automation by these ids: they must never change. Ours are the
// parameter indexes; after them come the framework's bypass switch and its
// stand-ins for MIDI controllers (16 channels x 130), none sharing an id.
TEST_F (Vst3Host, ParameterIdsArePinnedAndUnique)
{
    auto plugin = instantiate();
    ASSERT_NE (plugin, nullptr);
    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), numParameters + 1 + 16 * 130);

    std::vector<juce::int64> ids;
    for (auto* p : parameters)
        ids.push_back (dynamic_cast<juce::HostedAudioProcessorParameter*> (p)->getParameterID().getLargeIntValue());

    for (int index = 0; index < numParameters; ++index)
        ASSERT_EQ (ids[(size_t) index], index) << "index " << index;

    EXPECT_EQ (parameters[numParameters]->getName (100), "Bypass");
    EXPECT_EQ (parameters[numParameters + 1]->getName (100), "MIDI CC 0|0");
    EXPECT_EQ (parameters.getLast()->getName (100), "MIDI CC 15|129");

    EXPECT_EQ (std::set<juce::int64> (ids.begin(), ids.end()).size(), ids.size()) << "two parameters share an id";
}

//==============================================================================
// Host block sizes. The processor renders each block in 32-sample slices from
// the block's start, a shorter last slice closing it, so any block of a
// multiple of 32 gives exactly the output of 32-sample blocks; other sizes
// move the control-rate steps by up to 31 samples, which must not be heard:
// the same onsets and the same levels.
struct BlockCase
{
    const char* name;
    std::vector<int> sizes;   // used in turn, over and over
};

const std::vector<Event>& blockTestEvents()
{
    static const std::vector<Event> events = [] {
        std::vector<Event> e = note (60, 1000, 20000);
        for (auto& n : note (67, 7777, 30001))
            e.push_back (n);
        e.push_back ({ 12345, juce::MidiMessage::controllerEvent (1, 1, 90) });
        return e;
    }();
    return events;
}

constexpr int64_t blockTestLength = 48000;

const Render& thirtyTwoSampleReference()
{
    static const Render reference = renderFresh (blockTestLength, blockTestEvents(), fixedBlocks (32));
    return reference;
}

Render renderInBlocks (const std::vector<int>& sizes)
{
    size_t turn = 0;
    return renderFresh (blockTestLength, blockTestEvents(), [&] { return sizes[turn++ % sizes.size()]; });
}

class Vst3HostAlignedBlocks : public Vst3Host, public ::testing::WithParamInterface<BlockCase> {};

TEST_P (Vst3HostAlignedBlocks, OutputIsIdenticalToThirtyTwoSampleBlocks)
{
    const auto& reference = thirtyTwoSampleReference();
    ASSERT_EQ ((int64_t) reference.left.size(), blockTestLength);
    ASSERT_GT (peak (reference.left, 0, blockTestLength), 0.01f) << "the reference is silent";

    const auto result = renderInBlocks (GetParam().sizes);
    ASSERT_EQ (result.left.size(), reference.left.size());
    for (int64_t i = 0; i < blockTestLength; ++i)
    {
        ASSERT_EQ (result.left[(size_t) i], reference.left[(size_t) i]) << "left differs at sample " << i;
        ASSERT_EQ (result.right[(size_t) i], reference.right[(size_t) i]) << "right differs at sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Sizes, Vst3HostAlignedBlocks,
                          ::testing::Values (BlockCase { "ThirtyTwo", { 32 } },
                                             BlockCase { "TwoHundredFiftySix", { 256 } },
                                             BlockCase { "FourThousandNinetySix", { 4096 } },
                                             BlockCase { "EightThousandOneHundredNinetyTwo", { 8192 } },
                                             BlockCase { "Varying", { 64, 8192, 32, 512, 96, 2048, 160 } }),
                          [] (const auto& info) { return std::string (info.param.name); });

class Vst3HostUnalignedBlocks : public Vst3Host, public ::testing::WithParamInterface<BlockCase> {};

TEST_P (Vst3HostUnalignedBlocks, OnsetsAndLevelsMatchThirtyTwoSampleBlocks)
{
    const auto& reference = thirtyTwoSampleReference();
    ASSERT_EQ ((int64_t) reference.left.size(), blockTestLength);
    const auto result = renderInBlocks (GetParam().sizes);
    ASSERT_EQ (result.left.size(), reference.left.size());
    EXPECT_TRUE (allFinite (result));

    // Silent until the first note, sounding within one slice of the same sample.
    const auto onset = standalonetest::firstAbove (result.left, 0, blockTestLength, 1.0e-4f);
    const auto expectedOnset = standalonetest::firstAbove (reference.left, 0, blockTestLength, 1.0e-4f);
    ASSERT_GE (onset, 0);
    EXPECT_LE (std::abs (onset - expectedOnset), 32);

    // Window by window, the same level within 1 dB where there is sound.
    constexpr int64_t window = 1024;
    for (int64_t from = 0; from + window <= blockTestLength; from += window)
    {
        const double expected = rms (reference.left, from, from + window);
        if (expected < 1.0e-3)
            continue;
        EXPECT_NEAR (standalonetest::dBFS (rms (result.left, from, from + window)), standalonetest::dBFS (expected), 1.0)
            << "window at " << from;
    }
}

INSTANTIATE_TEST_SUITE_P (Sizes, Vst3HostUnalignedBlocks,
                          ::testing::Values (BlockCase { "One", { 1 } },
                                             BlockCase { "Seven", { 7 } },
                                             BlockCase { "ThirtyThree", { 33 } },
                                             BlockCase { "Varying", { 1, 512, 31, 8192, 64, 7, 100, 33, 2048, 3 } }),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// At every host rate a held A4 sounds at 440 Hz.
class Vst3HostRates : public Vst3Host, public ::testing::WithParamInterface<double> {};

TEST_P (Vst3HostRates, ANoteSoundsAtItsPitch)
{
    const double rate = GetParam();
    const auto total = (int64_t) (rate * 0.6);
    const auto r = renderFresh (total, note (69, 100, total), fixedBlocks (512), rate);
    ASSERT_EQ ((int64_t) r.left.size(), total);

    const auto from = (int64_t) (rate * 0.2);
    const double expected = noteFrequency (69);
    const double period = rate / expected;
    const auto found = findPeriod (r.left, from, total, 0.7 * period, 1.4 * period);
    EXPECT_GT (found.strength, 0.9);
    ASSERT_GT (found.period, 0.0);
    EXPECT_NEAR (rate / found.period, expected, expected * 0.01);
}

INSTANTIATE_TEST_SUITE_P (Rates, Vst3HostRates, ::testing::Values (44100.0, 48000.0, 96000.0, 192000.0),
                          [] (const auto& info) { return std::to_string ((int) info.param) + "Hz"; });

//==============================================================================
// A note-on at the very first sample of a fresh instance sounds: the
// arpeggiator's first tick, which releases every key, must not come after it.
TEST_F (Vst3Host, ANoteAtTheVeryFirstSampleSounds)
{
    const auto r = renderFresh (24000, note (60, 0, 20000), fixedBlocks (256));
    ASSERT_EQ (r.left.size(), 24000u);
    EXPECT_GT (rms (r.left, 2400, 20000), 0.01);
}

TEST_F (Vst3Host, ANoteStopsAfterItsNoteOff)
{
    constexpr int64_t total = 48000 * 4;
    const auto r = renderFresh (total, note (60, 100, 24000), fixedBlocks (256));
    ASSERT_EQ ((int64_t) r.left.size(), total);
    EXPECT_GT (rms (r.left, 4800, 24000), 0.01);
    EXPECT_LT (peak (r.left, total - 4800, total), 1.0e-4f) << "still sounding 3.9 s after the note-off";
}

//==============================================================================
TEST_F (Vst3Host, StateFromOneInstanceRestoresBitIdenticallyIntoAFreshOne)
{
    // The OSC input switched on: a setting the state carries with the sound.
    juce::MemoryBlock stateA;
    {
        auto a = instantiate();
        ASSERT_NE (a, nullptr);
        const int port = freeUdpPort();
        const auto changed = withOscInput (stateOf (*a), port);
        a->setStateInformation (changed.getData(), (int) changed.getSize());
        EXPECT_TRUE (pumpMessages ([&] { return udpPortTaken (port); }, 5000)) << "A never listened on " << port;
        stateA = stateOf (*a);
        auto inner = pluginState (stateA);
        ASSERT_NE (inner, nullptr);
        EXPECT_EQ (inner->getStringAttribute ("oscenabled"), "1");
    }   // A closes its port before B opens it

    auto b = instantiate();
    ASSERT_NE (b, nullptr);
    EXPECT_NE (stateOf (*b), stateA) << "a fresh instance already has the changed settings";
    b->setStateInformation (stateA.getData(), (int) stateA.getSize());
    pumpMessages ([&] { return stateOf (*b) == stateA; }, 5000);
    EXPECT_EQ (stateOf (*b), stateA);
}

// A new instance plays exactly like a new instance given the first one's
// state: from the first note on, for every sound, score and rate.
std::vector<Event> eventsOf (const hostsounds::Score& score, double rate)
{
    std::vector<Event> events;
    for (const auto& n : score.notes)
        for (auto& e : note (n.number, (int64_t) std::llround (n.on * rate), (int64_t) std::llround (n.off * rate)))
            events.push_back (e);
    return events;
}

class Vst3HostFreshInstance : public Vst3Host, public ::testing::WithParamInterface<hostsounds::FreshCase> {};

TEST_P (Vst3HostFreshInstance, PlaysBitForBitLikeAnInstanceGivenItsState)
{
    const auto [sound, scoreIndex, rate] = GetParam();
    const auto& score = hostsounds::scores()[(size_t) scoreIndex];
    const hostsounds::LibrarySound library (sound);
    ASSERT_TRUE (library.isReady());

    const auto total = (int64_t) std::llround (score.length * rate);
    const auto events = eventsOf (score, rate);
    juce::MemoryBlock state;
    Render fresh, restored;
    {
        auto a = instantiate (rate);
        ASSERT_NE (a, nullptr);
        ASSERT_EQ (programNamesOf (*a), std::vector<juce::String> { library.programName() });
        state = stateOf (*a);
        fresh = render (*a, total, events, fixedBlocks (256));
        a->releaseResources();
    }
    {
        auto b = instantiate (rate);
        ASSERT_NE (b, nullptr);
        b->setStateInformation (state.getData(), (int) state.getSize());
        pumpMessages ([&] { return stateOf (*b) == state; }, 5000);
        restored = render (*b, total, events, fixedBlocks (256));
        b->releaseResources();
    }

    ASSERT_EQ (fresh.left.size(), restored.left.size());
    EXPECT_GT (rms (fresh.left, 0, total), 1.0e-3) << "the score should sound";
    int64_t first = -1;
    for (int64_t i = 0; i < total && first < 0; ++i)
        if (fresh.left[(size_t) i] != restored.left[(size_t) i] || fresh.right[(size_t) i] != restored.right[(size_t) i])
            first = i;
    EXPECT_EQ (first, -1) << "the outputs part at " << (double) first / rate << " s";
}

INSTANTIATE_TEST_SUITE_P (Table, Vst3HostFreshInstance, ::testing::ValuesIn (hostsounds::freshCases (true)),
                          hostsounds::freshCaseName);

// A project's state restores its sound whatever became of its preset.
class Vst3HostProjectState : public Vst3Host, public ::testing::WithParamInterface<staterestore::Row> {};

TEST_P (Vst3HostProjectState, PlaysTheSavedSoundUnderItsNameAndLeavesTheLibrary)
{
    staterestore::restoreThroughHost (GetParam(), [] { return instantiate (staterestore::rate); },
                                      [] { testsupport::drainMessages(); });
}

INSTANTIATE_TEST_SUITE_P (Rows, Vst3HostProjectState, ::testing::ValuesIn (staterestore::rows()), testsupport::RowName());

// What a host reads of each parameter is a value 0..1, its default too (the
// preset tempo, kept in BPM inside, as a fraction of 0..320 BPM), and the
// one program has a name: the SDK's validator refuses anything else.
TEST_F (Vst3Host, EveryParameterIsAFractionAndTheProgramHasAName)
{
    auto plugin = instantiate();
    ASSERT_NE (plugin, nullptr);

    const auto& parameters = plugin->getParameters();
    ASSERT_GT (parameters.size(), numParameters);
    for (auto* parameter : parameters)
    {
        const auto name = parameter->getName (64);
        const float value = parameter->getValue();
        const float fallback = parameter->getDefaultValue();
        EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << name << ": value " << value;
        EXPECT_TRUE (fallback >= 0.0f && fallback <= 1.0f) << name << ": default " << fallback;
    }
    EXPECT_FLOAT_EQ (parameters[637]->getValue(), 120.0f / 320.0f);   // the blank sound's 120 BPM

    EXPECT_EQ (programNamesOf (*plugin), std::vector<juce::String> { "untitled" });
}

// A host's write of the tempo's fraction sets the tempo the sound stores.
TEST_F (Vst3Host, TheTempoIsWrittenAsAFractionOfItsRange)
{
    auto plugin = instantiate();
    ASSERT_NE (plugin, nullptr);
    auto* tempo = plugin->getParameters()[637];

    const struct
    {
        float fraction;
        double bpm;
    } rows[] = { { 0.5f, 160.0 }, { 0.375f, 120.0 }, { 1.0f, 320.0 }, { 0.0f, 0.0 }, { 0.25f, 80.0 } };

    for (const auto& row : rows)
    {
        tempo->setValueNotifyingHost (row.fraction);
        deliverParameterChanges (*plugin);
        EXPECT_FLOAT_EQ (tempo->getValue(), row.fraction);

        const auto state = pluginState (stateOf (*plugin));
        ASSERT_NE (state, nullptr);
        double stored = -1.0;
        if (auto* preset = state->getChildByName ("Orvane_Preset"))
            for (auto* module : preset->getChildWithTagNameIterator ("module"))
                if (module->getStringAttribute ("name") == "SynthesizerModule")
                    stored = module->getDoubleAttribute ("PresetBpm", -1.0);
        EXPECT_NEAR (stored, row.bpm, 1.0e-3) << "fraction " << row.fraction;
    }
}

// Knobs turned through the host's own parameter view, on the sound a fresh
// instance starts with, are in the project the host saves: every parameter
// the sound stores comes back in a fresh instance, and its state is the same.
TEST_F (Vst3Host, ParametersSetThroughTheHostSurviveTheStateRoundTrip)
{
    // The test tone is a switch of the moment, not part of the sound.
    constexpr int testToneIndex = 649;

    auto a = instantiate();
    ASSERT_NE (a, nullptr);
    const auto& parametersA = a->getParameters();
    std::vector<float> values ((size_t) numParameters);
    for (int i = 0; i < numParameters; ++i)
    {
        // Away from the fresh value, whatever it is.
        values[(size_t) i] = parametersA[i]->getValue() < 0.5f ? 0.75f : 0.25f;
        parametersA[i]->setValueNotifyingHost (values[(size_t) i]);
    }
    deliverParameterChanges (*a);
    for (int i = 0; i < numParameters; ++i)
        ASSERT_NEAR (parametersA[i]->getValue(), values[(size_t) i], 1.0e-4f) << "index " << i;
    const auto stateA = stateOf (*a);

    auto b = instantiate();
    ASSERT_NE (b, nullptr);
    b->setStateInformation (stateA.getData(), (int) stateA.getSize());
    pumpMessages ([&] { return stateOf (*b) == stateA; }, 5000);

    const auto& parametersB = b->getParameters();
    int restored = 0;
    for (int i = 0; i < numParameters; ++i)
        if (i != testToneIndex)
        {
            EXPECT_NEAR (parametersB[i]->getValue(), values[(size_t) i], 1.0e-4f)
                << "index " << i << " " << parametersB[i]->getName (64);
            restored += std::abs (parametersB[i]->getValue() - values[(size_t) i]) <= 1.0e-4f;
        }
    EXPECT_EQ (restored, numParameters - 1);
    EXPECT_EQ (stateOf (*b), stateA);
}

// A state block that is not ours, handed over by the host, changes nothing.
struct BadState
{
    const char* name;
    std::function<juce::MemoryBlock (const juce::MemoryBlock& good)> make;
};

class Vst3HostBadState : public Vst3Host, public ::testing::WithParamInterface<BadState> {};

TEST_P (Vst3HostBadState, IsRefusedAndTheSoundStays)
{
    auto plugin = instantiate();
    ASSERT_NE (plugin, nullptr);
    plugin->getParameters()[3]->setValueNotifyingHost (0.75f);
    deliverParameterChanges (*plugin);
    const auto before = stateOf (*plugin);

    ASSERT_NE (pluginState (before), nullptr);
    // The host's envelope stays whole; the plug-in's block inside is bad.
    const auto bad = withPluginStateBytes (before, GetParam().make (pluginStateBytes (before)));
    ASSERT_GT (bad.getSize(), 0u);
    plugin->setStateInformation (bad.getData(), (int) bad.getSize());
    pumpFor (50);   // a fixed wait: nothing may change

    EXPECT_EQ (stateOf (*plugin), before);
    EXPECT_FLOAT_EQ (plugin->getParameters()[3]->getValue(), 0.75f);
    Renderer renderer (*plugin, 4096);
    while (! renderer.done())
        renderer.renderBlock (256, note (60, 100, 4096));
    EXPECT_TRUE (allFinite (renderer.take()));
}

INSTANTIATE_TEST_SUITE_P (Blocks, Vst3HostBadState,
                          ::testing::Values (
                              BadState { "Empty", [] (const juce::MemoryBlock&) { return juce::MemoryBlock(); } },
                              BadState { "Truncated", [] (const juce::MemoryBlock& good) {
                                  return juce::MemoryBlock (good.getData(), good.getSize() / 2); } },
                              BadState { "Garbage", [] (const juce::MemoryBlock&) {
                                  juce::MemoryBlock m (3000);
                                  juce::Random random (7);
                                  random.fillBitsRandomly (m.getData(), m.getSize());
                                  return m; } },
                              BadState { "AnotherPlugins", [] (const juce::MemoryBlock&) {
                                  juce::XmlElement other ("OTHERSYNTHSTATE");
                                  other.setAttribute ("gain", 0.5);
                                  juce::MemoryBlock m;
                                  juce::AudioProcessor::copyXmlToBinary (other, m);
                                  return m; } }),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// A host may use its standard output for itself: the plug-in's diagnostics go
// to standard error. A bank folder whose name cannot be a bank's makes the
// library say so while each instance scans it.
TEST_F (Vst3Host, DiagnosticsGoToStandardErrorNotStandardOutput)
{
    const juce::File data (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}));
    ASSERT_TRUE (data.isDirectory());
    const auto bank = data.getChildFile ("ZEK/Orvane-2/Presets/~odd");
    ASSERT_TRUE (bank.createDirectory().wasOk());
    ASSERT_TRUE (bank.getChildFile ("Inside.op2").replaceWithText ("not a preset"));

    std::string out, err;
    {
        testsupport::StdoutCapture capturedOut;
        testsupport::StderrCapture capturedErr;
        {
            auto plugin = instantiate();
            if (plugin != nullptr)
            {
                const auto state = stateOf (*plugin);
                plugin->setStateInformation (state.getData(), (int) state.getSize());
                render (*plugin, 4096, note (60, 100, 4000), fixedBlocks (256));
                pumpMessages ([&] { return juce::String (capturedErr.text()).contains ("~odd"); }, 5000);
            }
        }
        out = capturedOut.text();
        err = capturedErr.text();
    }
    bank.deleteRecursively();

    EXPECT_EQ (out, "");
    EXPECT_TRUE (juce::String (err).contains ("~odd")) << err;
}

//==============================================================================
// Blocks a careless host may send. (A block longer than the announced
// maximum breaks the VST3 contract and overruns the framework wrapper's own
// buffers before the processor is reached; the processor's tests cover it.)
TEST_F (Vst3Host, ZeroSamplesAndNaNOnEntryGiveCleanOutput)
{
    auto plugin = instantiate (48000.0, 512);
    ASSERT_NE (plugin, nullptr);

    deliverParameterChanges (*plugin);   // a first block, as after any start
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    juce::AudioBuffer<float> empty (2, 0);
    plugin->processBlock (empty, midi);

    // NaN in the buffer on entry.
    juce::AudioBuffer<float> big (2, 512);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            big.setSample (c, i, std::numeric_limits<float>::quiet_NaN());
    juce::MidiBuffer none;
    for (int round = 0; round < 20; ++round)
        plugin->processBlock (big, round == 0 ? midi : none);

    Render r;
    r.left.assign (big.getReadPointer (0), big.getReadPointer (0) + 512);
    r.right.assign (big.getReadPointer (1), big.getReadPointer (1) + 512);
    EXPECT_TRUE (allFinite (r));
    EXPECT_GT (peak (r.left, 0, 512), 0.001f) << "the note held since the empty block does not sound";
}

// Tempo values a play head may report; the engine keeps a valid tempo.
class Vst3HostTempo : public Vst3Host, public ::testing::WithParamInterface<double> {};

TEST_P (Vst3HostTempo, OddHostTemposKeepTheOutputClean)
{
    auto plugin = instantiate();
    ASSERT_NE (plugin, nullptr);
    FixedPlayHead head;
    head.bpm = GetParam();
    head.hasPosition = ! std::isinf (GetParam());
    plugin->setPlayHead (&head);
    const auto r = render (*plugin, 24000, note (60, 100, 20000), fixedBlocks (256));
    plugin->setPlayHead (nullptr);
    EXPECT_TRUE (allFinite (r));
    EXPECT_GT (rms (r.left, 2400, 20000), 0.01);
}

// Infinity stands for "no position" here.
INSTANTIATE_TEST_SUITE_P (Tempi, Vst3HostTempo,
                          ::testing::Values (std::numeric_limits<double>::quiet_NaN(), 0.0, -120.0, 1.0e9,
                                             std::numeric_limits<double>::infinity()),
                          [] (const auto& info) {
                              const double t = info.param;
                              return std::isnan (t) ? std::string ("NaN") : std::isinf (t) ? std::string ("NoPosition")
                                   : t < 0 ? std::string ("Minus120") : t == 0 ? std::string ("Zero") : std::string ("OneE9"); });

//==============================================================================
// The arpeggiator synced to the host: one held key, steps of half a beat with
// short gates, so each step starts from near silence.
juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (64) == name)
            return p;
    ADD_FAILURE() << "no parameter " << name;
    return nullptr;
}

void switchOnSyncedArpeggiator (juce::AudioPluginInstance& plugin)
{
    const std::pair<const char*, float> settings[] = {
        { "Arp 1 Enabled", 1.0f },
        { "Arp 1 Mode", 0.25f },     // up
        { "Arp 1 Sync", 1.0f },
        { "Arp 1 Rate", 0.1f },      // half a beat when synced
        { "Arp 1 Length", 0.0f },    // shortest gate
    };
    for (const auto& [name, value] : settings)
        if (auto* p = parameterNamed (plugin, name))
            p->setValueNotifyingHost (value);
    deliverParameterChanges (plugin);
}

// Starts of the arpeggiator's steps: the 1 ms windows where the level rises
// through a tenth of the render's peak.
std::vector<int64_t> stepOnsets (const std::vector<float>& samples)
{
    constexpr int window = 48;
    const float threshold = 0.1f * peak (samples, 0, (int64_t) samples.size());
    std::vector<int64_t> onsets;
    bool above = false;
    for (size_t start = 0; start + window <= samples.size(); start += window)
    {
        float level = 0.0f;
        for (size_t i = start; i < start + window; ++i)
            level = std::max (level, std::abs (samples[i]));
        if (! above && level > threshold)
            onsets.push_back ((int64_t) start);
        above = level > 0.5f * threshold;
    }
    return onsets;
}

struct ArpeggiatorRow
{
    const char* name;
    double hostTempo;   // infinity: the play head has no position
    double stepSeconds;
};

class Vst3HostArpeggiator : public Vst3Host, public ::testing::WithParamInterface<ArpeggiatorRow> {};

// A step lasts half a beat of the host's tempo; without a position the
// engine's own tempo (120) holds.
TEST_P (Vst3HostArpeggiator, StepsFollowTheHostTempo)
{
    constexpr double rate = 48000.0;
    auto plugin = instantiate (rate);
    ASSERT_NE (plugin, nullptr);
    FixedPlayHead head;
    head.bpm = GetParam().hostTempo;
    head.hasPosition = ! std::isinf (GetParam().hostTempo);
    plugin->setPlayHead (&head);
    switchOnSyncedArpeggiator (*plugin);

    const auto r = render (*plugin, (int64_t) rate * 3, note (60, 256, (int64_t) rate * 3), fixedBlocks (256));
    plugin->setPlayHead (nullptr);

    const auto onsets = stepOnsets (r.left);
    ASSERT_GE (onsets.size(), 4u);
    for (size_t i = 1; i < onsets.size(); ++i)
        EXPECT_NEAR ((double) (onsets[i] - onsets[i - 1]) / rate, GetParam().stepSeconds, 0.004)
            << "step " << i;
}

INSTANTIATE_TEST_SUITE_P (Tempi, Vst3HostArpeggiator,
                          ::testing::Values (ArpeggiatorRow { "Host90", 90.0, 60.0 / 90.0 / 2.0 },
                                             ArpeggiatorRow { "Host120", 120.0, 0.25 },
                                             ArpeggiatorRow { "Host150", 150.0, 0.2 },
                                             ArpeggiatorRow { "NoPosition", std::numeric_limits<double>::infinity(), 0.25 }),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// Two instances in one process play at once, each its own sound.
TEST_F (Vst3Host, TwoInstancesPlayDifferentSoundsAtTheSameTime)
{
    constexpr int64_t total = 24000;
    const auto eventsA = note (60, 50, 20000);
    const auto eventsB = note (64, 100, 18000);

    auto setUpB = [] (juce::AudioPluginInstance& b) {
        b.getParameters()[3]->setValueNotifyingHost (0.6f);
        deliverParameterChanges (b);
    };

    const auto aloneA = renderFresh (total, eventsA, fixedBlocks (256));
    Render aloneB;
    {
        auto b = instantiate();
        ASSERT_NE (b, nullptr);
        setUpB (*b);
        aloneB = render (*b, total, eventsB, fixedBlocks (256));
    }

    auto a = instantiate();
    auto b = instantiate();
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    setUpB (*b);
    Renderer ra (*a, total), rb (*b, total);
    while (! ra.done())
    {
        const int size = (int) std::min<int64_t> (256, ra.remaining());
        ra.renderBlock (size, eventsA);
        rb.renderBlock (size, eventsB);
    }
    const auto togetherA = ra.take();
    const auto togetherB = rb.take();

    EXPECT_NE (togetherA.left, togetherB.left);
    EXPECT_EQ (togetherA.left, aloneA.left);
    EXPECT_EQ (togetherA.right, aloneA.right);
    EXPECT_EQ (togetherB.left, aloneB.left);
    EXPECT_EQ (togetherB.right, aloneB.right);
}

//==============================================================================
// A value sent by OSC reaches the host as one gesture; a second instance
// asking for the same port is refused and keeps playing.
TEST_F (Vst3Host, AnOscValueReachesTheHostWithGesturesAndASecondInstanceOnTheSamePortKeepsRunning)
{
    auto a = instantiate();
    ASSERT_NE (a, nullptr);
    RecordingHostListener listener;
    a->addListener (&listener);

    const int port = freeUdpPort();
    const auto state = withOscInput (stateOf (*a), port);
    ASSERT_GT (state.getSize(), 0u);
    a->setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_TRUE (pumpMessages ([&] { return udpPortTaken (port); }, 5000)) << "A never listened on " << port;

    auto b = instantiate();
    ASSERT_NE (b, nullptr);
    {
        // B is refused the port and says so.
        testsupport::StderrCapture errors;
        b->setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_TRUE (pumpMessages ([&] { return juce::String (errors.text()).contains (juce::String (port)); }, 5000))
            << errors.text();
    }
    testsupport::drainMessages();

    // The restores above told the host every value; only what follows counts.
    listener.clear();
    const auto sent = standalonetest::runCommand ({ "oscsend", "localhost", std::to_string (port),
                                                    "/KeyboardFollow1/Glide1_Time", "f", "0.25" });
    ASSERT_EQ (sent.exitCode, 0);

    pumpMessages ([&] { return listener.heard ("end 0"); }, 2000);
    a->removeListener (&listener);

    const auto calls = listener.calls();
    ASSERT_GE (calls.size(), 3u) << (calls.empty() ? std::string ("nothing") : calls.front());
    EXPECT_EQ (calls.front(), "begin 0");
    EXPECT_EQ (calls.back(), "end 0");
    for (size_t i = 1; i + 1 < calls.size(); ++i)
        EXPECT_TRUE (juce::String (calls[i]).startsWith ("set 0 ")) << calls[i];
    EXPECT_NE (a->getParameters()[0]->getValue(), 0.0f);

    const auto r = render (*b, 12000, note (60, 100, 12000), fixedBlocks (256));
    EXPECT_GT (rms (r.left, 2400, 12000), 0.01) << "the second instance stopped playing";
}

//==============================================================================
// Some hosts restore a project's state from a thread of their own while audio
// runs. Neither thread may trip the other (the sanitizer builds look for it):
// the output stays clean and the last state given is the one kept.
TEST_F (Vst3Host, StateRestoredFromAnotherThreadWhileAudioRuns)
{
    auto plugin = instantiate (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    auto stateWithAttack = [&plugin] (float value) {
        plugin->getParameters()[3]->setValueNotifyingHost (value);
        deliverParameterChanges (*plugin);
        return stateOf (*plugin);
    };
    const auto slow = stateWithAttack (0.8f);
    const auto fast = stateWithAttack (0.1f);

    std::atomic<bool> loading { true };
    std::atomic<bool> clean { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        for (int b = 0; loading.load() || b < 200; ++b)
        {
            juce::MidiBuffer midi;
            if (b % 16 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + b % 24, (juce::uint8) 100), 3);
            if (b % 16 == 12)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            plugin->processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        clean = false;
            blocks = b + 1;
        }
    });
    std::thread loader ([&] {
        for (int round = 0; round < 20; ++round)
        {
            const auto& state = round % 2 == 0 ? fast : slow;
            plugin->setStateInformation (state.getData(), (int) state.getSize());
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        loading = false;
    });
    // The host's message thread keeps running meanwhile.
    pumpMessages ([&] { return ! loading.load(); }, 60000);
    loader.join();
    audio.join();
    pumpMessages ([&] { return stateOf (*plugin) == slow; }, 5000);

    EXPECT_TRUE (clean.load());
    EXPECT_GE (blocks.load(), 200);
    EXPECT_NEAR (plugin->getParameters()[3]->getValue(), 0.8f, 1.0e-4f);
    EXPECT_EQ (stateOf (*plugin), slow);
}

//==============================================================================
// A controller mapped to a parameter moves it in the host too: the host hears
// the value inside a gesture, so it can record the move as automation. The
// mapping comes with the sound, restored through the host's state.
TEST_F (Vst3Host, AMappedControllerReachesTheHostWithGestures)
{
    auto plugin = instantiate();
    ASSERT_NE (plugin, nullptr);
    const auto fresh = stateOf (*plugin);
    auto state = pluginState (fresh);
    ASSERT_NE (state, nullptr);
    auto* preset = state->getChildByName ("Orvane_Preset");
    ASSERT_NE (preset, nullptr);
    auto* map = preset->createNewChildElement ("map");
    map->setAttribute ("type", "Voice");
    map->setAttribute ("kind", "AdsrEnvelope");
    map->setAttribute ("instance", 1);
    map->setAttribute ("param", "Attack");
    map->setAttribute ("cc", 20);
    map->setAttribute ("min", 0.0);
    map->setAttribute ("max", 1.0);
    const auto mapped = withPluginState (fresh, *state);
    plugin->setStateInformation (mapped.getData(), (int) mapped.getSize());
    // The restored sound carries the mapping.
    ASSERT_TRUE (pumpMessages ([&] {
        auto restored = pluginState (stateOf (*plugin));
        auto* sound = restored != nullptr ? restored->getChildByName ("Orvane_Preset") : nullptr;
        auto* restoredMap = sound != nullptr ? sound->getChildByName ("map") : nullptr;
        return restoredMap != nullptr && restoredMap->getIntAttribute ("cc") == 20;
    }, 5000));

    RecordingHostListener listener;
    plugin->addListener (&listener);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 127), 10);
    plugin->processBlock (buffer, midi);
    // Blocks go on until the gesture's end is heard (up to 30 s).
    for (int i = 0; i < 1500 && ! listener.heard ("end 3"); ++i)
    {
        juce::MidiBuffer none;
        plugin->processBlock (buffer, none);
        pumpFor (20);
    }
    plugin->removeListener (&listener);

    // Controller values step by 1/128, so 127 is 127/128.
    EXPECT_FLOAT_EQ (plugin->getParameters()[3]->getValue(), 127.0f / 128.0f);

    // The host's own stand-in for the controller aside, one gesture on index 3.
    std::vector<std::string> ours;
    for (const auto& call : listener.calls())
        if (call != "set 671 1.000")
            ours.push_back (call);
    const std::vector<std::string> expected { "begin 3", "set 3 0.992", "end 3" };
    EXPECT_EQ (ours, expected);
}

//==============================================================================
// The editor as a DAW shows it: the host's own editor window embeds the
// plug-in's view (its window, drawn by the plug-in's JUCE on its own display
// connection) inside a window of the host. Read back from the screen.
struct EditorShot
{
    int width = 0, height = 0;
    int64_t panel = 0;        // the product editor's panel grey
    int64_t envelopeFill = 0; // the first envelope's green curve fill
    int64_t logoYellow = 0;   // the yellow "2" of the logo, top left
    int64_t standIn = 0;      // the stand-in editor's blue-grey background
    int64_t text = 0;         // light grey and white pixels: the labels' glyphs
};

EditorShot shootWindow (const std::string& title, const juce::File& png)
{
    EditorShot shot;
    const auto window = standalonetest::findWindowByTitle (title, 5000);
    const auto capture = standalonetest::captureWindow (window);
    shot.width = capture.width;
    shot.height = capture.height;
    for (int y = 0; y < capture.height; ++y)
        for (int x = 0; x < capture.width; ++x)
        {
            const auto p = capture.argb[(size_t) (y * capture.width + x)] & 0xFFFFFFu;
            shot.panel += p == 0x1E1E1Eu;
            shot.envelopeFill += p == 0x509113u;
            shot.logoYellow += p == 0xFED114u && x < 200 && y < 40;
            shot.standIn += p == 0x202428u;
            shot.text += ((p >> 16) & 0xFF) > 0xB0 && ((p >> 8) & 0xFF) > 0xB0 && (p & 0xFF) > 0xB0;
        }
    hostscreen::writePng (capture, png);
    return shot;
}

TEST_F (Vst3Host, TheEditorOpensAndClosesInAHostWindow)
{
    const std::string title = standalonetest::uniqueName ("Orvane2 host");
    // ORVANE_EDITOR_SHOT names a PNG to look at by eye.
    const juce::File png (juce::SystemStats::getEnvironmentVariable ("ORVANE_EDITOR_SHOT", {}));

    // The host's window exists before the plug-in, as in a DAW.
    juce::DocumentWindow window (title, juce::Colours::black, juce::DocumentWindow::closeButton);
    window.setUsingNativeTitleBar (true);
    auto plugin = instantiate();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    for (int round = 0; round < 2; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditor());
        ASSERT_NE (editor, nullptr);
        window.setContentNonOwned (editor.get(), true);
        window.setTopLeftPosition (20, 20);
        window.setVisible (true);

        // The plug-in's view is sized and drawn through the host's run loop.
        pumpMessages ([&] { return editor->getWidth() >= 1000 && shootWindow (title, {}).envelopeFill > 0; }, 30000);
        EXPECT_EQ (editor->getWidth(), 1069) << "round " << round;
        EXPECT_EQ (editor->getHeight(), 682) << "round " << round;

        // The product editor, not the stand-in: its panels fill most of the
        // view, the blank sound's first envelope is drawn filled, the logo's
        // "2" is there. (Measured: 509803 / 11577 / 134 pixels.)
        const auto shot = shootWindow (title, round == 0 ? png : juce::File());
        EXPECT_GE (shot.width, 1069);
        EXPECT_GE (shot.height, 682);
        EXPECT_GT (shot.panel, (int64_t) 1069 * 682 / 2) << "round " << round;
        EXPECT_GT (shot.envelopeFill, 5000) << "round " << round;
        EXPECT_GT (shot.logoYellow, 30) << "round " << round;
        EXPECT_LT (shot.standIn, 100) << "round " << round;

        // Audio goes on while the editor is open.
        const auto r = render (*plugin, 12000, note (60, 100, 12000), fixedBlocks (256));
        EXPECT_GT (rms (r.left, 2400, 12000), 0.01);

        window.setVisible (false);
        window.clearContentComponent();
        editor.reset();
        pumpMessages ([&] { return standalonetest::findWindowByTitle (title, 0) == 0ul; }, 5000);
        EXPECT_EQ (standalonetest::findWindowByTitle (title, 0), 0ul) << "the host window is still shown";
    }

    // The plug-in goes with its editor closed; the host's window stays usable.
    plugin.reset();
    testsupport::drainMessages();
    juce::Label label ({}, "still here");
    label.setSize (200, 40);
    window.setContentNonOwned (&label, true);
    window.setVisible (true);
    pumpMessages ([&] { return standalonetest::findWindowByTitle (title, 0) != 0ul; }, 5000);
    EXPECT_NE (standalonetest::findWindowByTitle (title, 0), 0ul);
    window.setVisible (false);
    window.clearContentComponent();
}

// Two instances' editors open at once, as in a DAW with two tracks of it:
// closing the first leaves the second drawn as before (its look-and-feel and
// fonts are not the first one's to take away).
TEST_F (Vst3Host, ClosingOneOfTwoEditorsLeavesTheOtherDrawnAsBefore)
{
    const std::string titleA = standalonetest::uniqueName ("Orvane2 A");
    const std::string titleB = standalonetest::uniqueName ("Orvane2 B");
    const juce::File png (juce::SystemStats::getEnvironmentVariable ("ORVANE_EDITOR_SHOT", {}));

    juce::DocumentWindow windowA (titleA, juce::Colours::black, juce::DocumentWindow::closeButton);
    juce::DocumentWindow windowB (titleB, juce::Colours::black, juce::DocumentWindow::closeButton);
    windowA.setUsingNativeTitleBar (true);
    windowB.setUsingNativeTitleBar (true);
    auto pluginA = instantiate();
    auto pluginB = instantiate();
    ASSERT_NE (pluginA, nullptr);
    ASSERT_NE (pluginB, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editorA (pluginA->createEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editorB (pluginB->createEditor());
    ASSERT_NE (editorA, nullptr);
    ASSERT_NE (editorB, nullptr);
    windowA.setContentNonOwned (editorA.get(), true);
    windowB.setContentNonOwned (editorB.get(), true);
    windowA.setTopLeftPosition (10, 10);
    windowB.setTopLeftPosition (20, 20);
    windowA.setVisible (true);
    windowB.setVisible (true);
    for (int i = 0; i < 500 && shootWindow (titleB, {}).envelopeFill == 0; ++i)
        pumpFor (20);
#if ! defined(__SANITIZE_ADDRESS__)
    // B's editor draws through OpenGL from 1.5 s after it opened (the
    // sanitizer build's never does), which changes a few text pixels: both
    // pictures are taken once the context's window is inside B's view (host
    // window, its embedding, the plug-in's view, the context's window).
    ASSERT_TRUE (pumpMessages ([&] { return standalonetest::windowTreeDepth (standalonetest::findWindowByTitle (titleB, 0)) >= 3; },
                               30000)) << "B never drew through OpenGL";
#endif

    // B redrawn whole: its window hidden and shown again, as a host does,
    // and read back once two shots 100 ms apart agree. (Up to 10 s: the
    // sanitizer build draws slowly, without OpenGL.)
    const auto redrawB = [&] (const juce::File& shot)
    {
        windowB.setVisible (false);
        pumpMessages ([&] { return standalonetest::findWindowByTitle (titleB, 0) == 0ul; }, 5000);
        windowB.setVisible (true);
        EditorShot last;
        for (int i = 0; i < 100; ++i)
        {
            pumpFor (100);
            const auto now = shootWindow (titleB, {});
            if (now.envelopeFill > 0 && now.panel == last.panel && now.envelopeFill == last.envelopeFill
                && now.logoYellow == last.logoYellow && now.text == last.text)
                break;
            last = now;
        }
        return shootWindow (titleB, shot);
    };

    // A's window out of the way (the screen is too small for both), A's
    // editor still open.
    windowA.setVisible (false);
    const auto before = redrawB ({});
    ASSERT_GT (before.envelopeFill, 5000);
    ASSERT_GT (before.text, 1000);

    windowA.clearContentComponent();
    editorA.reset();
    pumpFor (100);   // a fixed wait: shows that closing A does nothing to B

    // Within 2 %: B may draw through OpenGL by now (a few pixels differ).
    const auto after = redrawB (png);
    EXPECT_NEAR (after.panel, before.panel, before.panel / 50);
    EXPECT_NEAR (after.envelopeFill, before.envelopeFill, before.envelopeFill / 50);
    EXPECT_NEAR (after.logoYellow, before.logoYellow, before.logoYellow / 50 + 2);
    EXPECT_NEAR (after.text, before.text, before.text / 50);

    windowB.setVisible (false);
    windowB.clearContentComponent();
    editorB.reset();
    testsupport::drainMessages();
}

//==============================================================================
// In learn mode the filter knob's overlay shows the controller mapped to it,
// however the instance got the mapping: learned in the open editor, from the
// shared mapping file or from the preset it started with.
class Vst3HostLearnOverlay : public Vst3Host, public ::testing::WithParamInterface<learnoverlay::Case> {};

TEST_P (Vst3HostLearnOverlay, TheFilterKnobShowsItsController)
{
    const learnoverlay::Setting setting (GetParam().source);
    ASSERT_TRUE (setting.isReady());
    auto plugin = instantiate();
    ASSERT_NE (plugin, nullptr);
    learnoverlay::expectControllerShown (*plugin, GetParam().source);
}

INSTANTIATE_TEST_SUITE_P (Sources, Vst3HostLearnOverlay, ::testing::ValuesIn (learnoverlay::cases()),
                          testsupport::RowName());

//==============================================================================
// Unloading the last instance stops every thread the plug-in started; twenty
// rounds leave the process as it was.
TEST_F (Vst3Host, UnloadingTheLastInstanceLeavesNoThreadRunning)
{
    // A first round lets the host side start what it keeps for itself.
    {
        auto first = instantiate();
        ASSERT_NE (first, nullptr);
    }
    // What the first instance started settles: its threads stop coming and
    // going (their list unchanged for 100 ms).
    auto baseline = threadsById();
    auto changed = juce::Time::getMillisecondCounterHiRes();
    pumpMessages ([&]
                  {
                      const auto now = threadsById();
                      if (now != baseline)
                      {
                          baseline = now;
                          changed = juce::Time::getMillisecondCounterHiRes();
                      }
                      return juce::Time::getMillisecondCounterHiRes() - changed >= 100.0;
                  },
                  30000);

    for (int round = 0; round < 20; ++round)
    {
        {
            auto plugin = instantiate();
            ASSERT_NE (plugin, nullptr);
            auto state = withOscInput (stateOf (*plugin), freeUdpPort());
            plugin->setStateInformation (state.getData(), (int) state.getSize());
            render (*plugin, 4096, note (60, 100, 4096), fixedBlocks (512));
            testsupport::drainMessages();
        }

        std::vector<std::string> left;
        pumpMessages ([&] { return (left = threadsStartedSince (baseline)).empty(); }, 3000);
        ASSERT_EQ (left, std::vector<std::string>()) << "round " << round << ": threads left running";
    }
}

//==============================================================================
// A DAW that inserts and removes the instrument again and again gets back
// what each instance took, its editor's included: after ten rounds, which
// fill what the process shares, fifteen more keep at most 1 MB.
using testsupport::residentMB;

TEST_F (Vst3Host, LoadingAndUnloadingInstancesKeepsNothing)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed memory; its leak check covers this tree";
#endif
    constexpr int rounds = 25;
    constexpr int warmUp = 10;
    double afterWarmUp = 0.0;
    for (int round = 1; round <= rounds; ++round)
    {
        {
            auto plugin = instantiate();
            ASSERT_NE (plugin, nullptr);
            const auto state = stateOf (*plugin);
            plugin->setStateInformation (state.getData(), (int) state.getSize());
            render (*plugin, 4096, note (60, 100, 4096), fixedBlocks (512));
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            editor.reset();
            testsupport::drainMessages();
        }
        if (round == warmUp)
        {
            malloc_trim (0);
            afterWarmUp = residentMB();
        }
    }
    malloc_trim (0);
    const auto growth = residentMB() - afterWarmUp;
    RecordProperty ("resident_kb_per_round", (int) std::lround (growth * 1024.0 / (rounds - warmUp)));
    EXPECT_LE (growth, 1.0) << "MB kept by " << (rounds - warmUp) << " instances";
}
} // namespace
} // namespace vst3_host_test
