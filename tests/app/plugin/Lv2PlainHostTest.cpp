// The built Orvane2.lv2 in a plain LV2 host, driven as a DAW drives it. An LV2
// host knows a parameter's value only from what it wrote and from the
// plug-in's own patch:Set messages, which travel in the output buffer of a
// block; a DAW hands a short buffer now and then (Ardour's first blocks of a
// new or reopened instance have room for nothing), and a value that did not
// fit must come in a later block. The process has no display.

#include "tests/app/plugin/HostSounds.h"
#include "tests/app/plugin/PlainLv2Host.h"
#include "tests/support/ResidentMemory.h"
#include "tests/support/RowName.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace lv2_plain_host_test
{
namespace
{
constexpr int numParameters = 650;
constexpr int testToneIndex = 649;   // a switch of the moment, not kept with the sound
constexpr int glide1 = 0;            // KeyboardFollow1 Glide1_Time
constexpr int attack1 = 3;           // ADSR1 Attack
constexpr int sustain1 = 5;          // ADSR1 Sustain
constexpr int masterVolume = 566;
constexpr int presetTempo = 637;

// The room Ardour's first blocks give: not even the sequence's header fits.
constexpr std::size_t noRoom = 8;

const std::string stateKey = std::string (ORVANE_LV2_URI) + ":StateString";

//==============================================================================
// The plug-in's "stateinfo" document inside a stored LV2 state, and back: the
// state string is the processor's block in JUCE's base64 form, the block the
// stored-document envelope (magic, length, text, two zero bytes).
std::unique_ptr<juce::XmlElement> stateinfoOf (const plainlv2::State& state)
{
    const auto found = state.find (stateKey);
    if (found == state.end())
        return nullptr;
    const auto& bytes = found->second.bytes;
    juce::MemoryBlock block;
    if (! block.fromBase64Encoding (juce::String (bytes.data(), std::strlen (bytes.data()))) || block.getSize() <= 8)
        return nullptr;
    uint32_t length = 0;
    std::memcpy (&length, static_cast<const char*> (block.getData()) + 4, 4);
    if (length + 8 > block.getSize())
        return nullptr;
    return juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) length));
}

plainlv2::State withStateinfo (plainlv2::State state, const juce::XmlElement& stateinfo)
{
    const auto text = stateinfo.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    const auto length = (uint32_t) text.getNumBytesAsUTF8();
    const uint32_t magic = 0x21324356;
    juce::MemoryBlock block;
    block.append (&magic, 4);
    block.append (&length, 4);
    block.append (text.toRawUTF8(), length);
    block.append ("\0\0", 2);
    const auto encoded = block.toBase64Encoding();
    auto& stored = state[stateKey];
    stored.bytes.assign (encoded.toRawUTF8(), encoded.toRawUTF8() + encoded.getNumBytesAsUTF8() + 1);
    return state;
}

// An OSC message with one float argument to the loopback address.
void sendOsc (int port, const std::string& address, float value)
{
    std::vector<char> packet;
    const auto padded = [&] (const std::string& text)
    {
        packet.insert (packet.end(), text.begin(), text.end());
        packet.resize (packet.size() + 4 - text.size() % 4, 0);
    };
    padded (address);
    padded (",f");
    uint32_t bits = 0;
    std::memcpy (&bits, &value, 4);
    bits = htonl (bits);
    packet.insert (packet.end(), reinterpret_cast<const char*> (&bits), reinterpret_cast<const char*> (&bits) + 4);

    const int fd = socket (AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    to.sin_port = htons ((uint16_t) port);
    sendto (fd, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*> (&to), sizeof (to));
    close (fd);
}

int freeUdpPort()
{
    const int fd = socket (AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address));
    socklen_t length = sizeof (address);
    getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length);
    close (fd);
    return ntohs (address.sin_port);
}

// A library preset: the blank sound with the given master volume and tempo.
struct LibraryPreset
{
    LibraryPreset (const juce::String& name, double volume, double bpm)
    {
        auto preset = juce::parseXML (juce::File (ORVANE_BLANK_PRESET_XML));
        if (preset == nullptr)
            return;
        for (auto* module : preset->getChildWithTagNameIterator ("module"))
            if (module->getStringAttribute ("name") == "SynthesizerModule")
            {
                module->setAttribute ("MasterVolume", volume);
                module->setAttribute ("PresetBpm", bpm);
            }
        testsounds::nameAsLibraryPreset (*preset, name);
        file = hostsounds::productFolder().getChildFile ("Presets/User/" + name + ".op2");
        file.getParentDirectory().createDirectory();
        const auto stored = testsounds::storedForm (*preset);
        ok = file.replaceWithData (stored.getData(), stored.getSize());
    }

    ~LibraryPreset() { file.deleteFile(); }

    juce::File file;
    bool ok = false;
};

//==============================================================================
class Lv2PlainHost : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (host.found()) << "the bundle was not found at " << ORVANE_LV2_BUNDLE; }

    std::unique_ptr<plainlv2::Instance> instantiate()
    {
        auto instance = std::make_unique<plainlv2::Instance> (host);
        EXPECT_TRUE (instance->isValid());
        return instance->isValid() ? std::move (instance) : nullptr;
    }

    // Runs blocks, each with the room the pattern gives in turn (the
    // plug-in's own minimum for 0), until the condition holds, for up to 10 s.
    // `between` goes into the host's input of each block.
    static bool runUntil (plainlv2::Instance& instance, const std::function<bool()>& condition,
                          const std::vector<std::size_t>& rooms = { 0 },
                          const std::function<plainlv2::Instance::Input()>& between = {})
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        for (std::size_t block = 0; std::chrono::steady_clock::now() < deadline; ++block)
        {
            instance.run (256, rooms[block % rooms.size()], between ? between() : plainlv2::Instance::Input {});
            if (condition())
                return true;
            // Polling: the plug-in's message thread tells what changed there.
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        return condition();
    }

    static bool hasHeard (const plainlv2::Instance& instance, int index, float value)
    {
        const auto found = instance.heard.find (index);
        return found != instance.heard.end() && std::abs (found->second - value) < 1.0e-4f;
    }

    // Until the host has every value of the sound the instance starts with.
    static bool hearEveryValue (plainlv2::Instance& instance)
    {
        return runUntil (instance, [&] { return (int) instance.heard.size() == numParameters; });
    }

    plainlv2::Host host { ORVANE_LV2_BUNDLE, ORVANE_LV2_URI };
};
} // namespace

//==============================================================================
// A new instance tells the host the sound it starts with, and a restored
// state every value it changed, even when the blocks right after have no room
// for messages (as Ardour's first blocks are): those values come in the next
// block with room. Rows: how many short blocks come first.
namespace
{
struct ShortStart
{
    const char* name;
    int shortBlocks;
};

class Lv2PlainHostShortStart : public Lv2PlainHost, public ::testing::WithParamInterface<ShortStart> {};
} // namespace

TEST_P (Lv2PlainHostShortStart, ANewInstanceTellsEveryValueOfItsSound)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    for (int i = 0; i < GetParam().shortBlocks; ++i)
        instance->run (256, noRoom);
    EXPECT_TRUE (runUntil (*instance, [&] { return (int) instance->heard.size() == numParameters; }))
        << "the host heard " << instance->heard.size() << " values";
    // The blank sound's own values.
    EXPECT_TRUE (hasHeard (*instance, sustain1, 0.803f));
    EXPECT_TRUE (hasHeard (*instance, presetTempo, 120.0f / 320.0f));
}

TEST_P (Lv2PlainHostShortStart, ARestoredStateTellsEveryValueItChanged)
{
    // Values turned through the host on one instance, kept in its state.
    auto a = instantiate();
    ASSERT_NE (a, nullptr);
    ASSERT_TRUE (hearEveryValue (*a));
    const auto start = a->heard;
    plainlv2::Instance::Input turned;
    for (int i = 0; i < numParameters; i += 7)
        if (i != testToneIndex)
            turned.values.emplace_back (i, start.at (i) < 0.5f ? 0.75f : 0.25f);
    turned.values.emplace_back (sustain1, 0.2f);
    a->run (256, 0, turned);
    const auto state = a->save();
    ASSERT_NE (stateinfoOf (state), nullptr);
    a.reset();

    auto b = instantiate();
    ASSERT_NE (b, nullptr);
    ASSERT_TRUE (hearEveryValue (*b));
    const auto setsBefore = b->setsHeard;
    ASSERT_TRUE (b->restore (state));
    for (int i = 0; i < GetParam().shortBlocks; ++i)
        b->run (256, noRoom);
    const auto told = [&] {
        for (const auto& [index, value] : turned.values)
            if (! hasHeard (*b, index, value))
                return false;
        return true;
    };
    EXPECT_TRUE (runUntil (*b, told));
    for (const auto& [index, value] : turned.values)
        EXPECT_NEAR (b->heard[index], value, 1.0e-4f) << "index " << index;

    // One message per value that changed, none for the others.
    const auto sets = b->setsHeard - setsBefore;
    RecordProperty ("patch_set_after_restore", sets);
    EXPECT_EQ (sets, (int) turned.values.size());
}

INSTANTIATE_TEST_SUITE_P (Rows, Lv2PlainHostShortStart,
                          ::testing::Values (ShortStart { "every_block_with_room", 0 },
                                             ShortStart { "one_block_without_room", 1 },
                                             ShortStart { "two_blocks_without_room", 2 }),
                          testsupport::RowName());

//==============================================================================
// Whatever changes a value inside the instance reaches the host as the
// plug-in's own message, among blocks of which two in three have no room:
// each row changes one value through its road several times, and the host
// must hear every new value.
namespace
{
struct Road
{
    const char* name;
    enum Kind { presetLoad, osc, learnedController } kind;
};

class Lv2PlainHostRoads : public Lv2PlainHost, public ::testing::WithParamInterface<Road> {};
} // namespace

TEST_P (Lv2PlainHostRoads, EveryChangeReachesTheHostBetweenShortBlocks)
{
    const LibraryPreset first ("A first", 0.8, 100.0);
    const LibraryPreset second ("B second", 0.2, 200.0);
    ASSERT_TRUE (first.ok && second.ok);

    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (hearEveryValue (*instance));

    const int port = freeUdpPort();
    if (GetParam().kind != Road::presetLoad)
    {
        // OSC input on, or controller 20 learned for ADSR1 Attack, with the sound.
        auto stateinfo = stateinfoOf (instance->save());
        ASSERT_NE (stateinfo, nullptr);
        if (GetParam().kind == Road::osc)
        {
            stateinfo->setAttribute ("oscenabled", 1);
            stateinfo->setAttribute ("oscport", port);
        }
        else
        {
            // A sound of the state's own: a library preset's would keep the
            // library's mappings.
            stateinfo->setAttribute ("currentprogramunsaved", 1);
            auto* sound = stateinfo->getChildByName ("Orvane_Preset");
            ASSERT_NE (sound, nullptr);
            auto* map = sound->createNewChildElement ("map");
            map->setAttribute ("type", "Voice");
            map->setAttribute ("kind", "AdsrEnvelope");
            map->setAttribute ("instance", 1);
            map->setAttribute ("param", "Attack");
            map->setAttribute ("cc", 20);
            map->setAttribute ("min", 0.0);
            map->setAttribute ("max", 1.0);
        }
        ASSERT_TRUE (instance->restore (withStateinfo (instance->save(), *stateinfo)));
    }
    if (GetParam().kind == Road::osc)
    {
        // Once the server listens (a datagram sent before is lost), every
        // change below is sent once.
        const auto sendUntilHeard = [port] {
            sendOsc (port, "/KeyboardFollow1/Glide1_Time", 0.0625f);
            return plainlv2::Instance::Input {};
        };
        ASSERT_TRUE (runUntil (*instance, [&] { return hasHeard (*instance, glide1, 0.0625f); }, { 0 }, sendUntilHeard));
    }

    const std::vector<std::size_t> twoShortOneWithRoom { noRoom, noRoom, 0 };
    for (int k = 1; k <= 6; ++k)
    {
        SCOPED_TRACE ("change " + std::to_string (k));
        int index = 0;
        float value = 0.0f;
        std::function<plainlv2::Instance::Input()> input;
        switch (GetParam().kind)
        {
            case Road::presetLoad:
            {
                // Program 1 is "B second", 0 "A first".
                const int program = k % 2;
                index = masterVolume;
                value = program == 1 ? 0.2f : 0.8f;
                bool sent = false;
                input = [program, sent]() mutable {
                    plainlv2::Instance::Input in;
                    if (! std::exchange (sent, true))
                        in.midi.push_back ({ 0xc0, (uint8_t) program });
                    return in;
                };
                break;
            }
            case Road::osc:
                index = glide1;
                value = 0.125f * (float) k;
                sendOsc (port, "/KeyboardFollow1/Glide1_Time", value);
                break;
            case Road::learnedController:
            {
                index = attack1;
                const int controllerValue = 16 * k;
                value = (float) controllerValue / 128.0f;
                bool sent = false;
                input = [controllerValue, sent]() mutable {
                    plainlv2::Instance::Input in;
                    if (! std::exchange (sent, true))
                        in.midi.push_back ({ 0xb0, 20, (uint8_t) controllerValue });
                    return in;
                };
                break;
            }
        }
        EXPECT_TRUE (runUntil (*instance, [&] { return hasHeard (*instance, index, value); }, twoShortOneWithRoom, input))
            << "the host still has " << instance->heard[index] << " for index " << index << ", not " << value;
    }
}

INSTANTIATE_TEST_SUITE_P (Rows, Lv2PlainHostRoads,
                          ::testing::Values (Road { "preset_load", Road::presetLoad },
                                             Road { "osc", Road::osc },
                                             Road { "learned_controller", Road::learnedController }),
                          testsupport::RowName());

//==============================================================================
// A DAW that inserts and removes the instrument again and again loads and
// unloads its library with each instance (lilv closes it with the last one)
// and gets back what each took: after ten rounds, which fill what the process
// keeps of the libraries the plug-in loads, thirty more keep at most 1 MB.
using testsupport::residentMB;

TEST_F (Lv2PlainHost, LoadingAndUnloadingInstancesKeepsNothing)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed memory; its leak check covers this tree";
#endif
    // Resident memory in 4 kB steps: test.sh puts malloc on transparent huge
    // pages, and one page collapsed by the kernel during the rounds (more
    // often on a busy machine) added 2 MB that no instance kept.
    ASSERT_EQ (prctl (PR_SET_THP_DISABLE, 1, 0, 0, 0), 0);
    constexpr int rounds = 40;
    constexpr int warmUp = 10;
    double afterWarmUp = 0.0;
    for (int round = 1; round <= rounds; ++round)
    {
        {
            auto instance = instantiate();
            ASSERT_NE (instance, nullptr);
            instance->run (256, noRoom);
            ASSERT_TRUE (hearEveryValue (*instance));
            plainlv2::Instance::Input chord;
            for (uint8_t note : { 48, 52, 55 })
                chord.midi.push_back ({ 0x90, note, 100 });
            instance->run (256, 0, chord);
            for (int i = 0; i < 16; ++i)
                instance->run (256);
            ASSERT_TRUE (instance->restore (instance->save()));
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
} // namespace lv2_plain_host_test
