#pragma once

// The built Orvane2.lv2 through lilv and the plain LV2 calls, driven the way
// a DAW drives it: the host sizes each block's output buffer itself (a DAW
// may hand a short one: Ardour's first blocks of a new or reopened instance
// have room for nothing), sends MIDI and patch:Set, reads the plug-in's
// patch:Set messages and calls its state interface. Each instance loads the
// plug-in's library (lilv opens it for the first live instance and closes it
// with the last), as a DAW inserting and removing the instrument does.

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plainlv2
{
// URIs and their numbers, from any thread.
class UridMap
{
public:
    UridMap();

    LV2_URID map (const std::string& uri);
    std::string unmap (LV2_URID urid);

    LV2_URID_Map mapFeature;
    LV2_URID_Unmap unmapFeature;

private:
    std::mutex lock;
    std::map<std::string, LV2_URID> numbers;
    std::vector<std::string> uris;
};

// A state as the plug-in stored it: each property's type and bytes by key URI.
struct StoredValue
{
    std::string type;
    std::vector<char> bytes;
};
using State = std::map<std::string, StoredValue>;

class Host
{
public:
    // Loads the bundle folder into a lilv world of its own.
    Host (const std::string& bundleFolder, const std::string& pluginUri);
    ~Host();

    bool found() const noexcept { return plugin != nullptr; }

    UridMap urids;
    const LilvPlugin* plugin = nullptr;
    std::string uri;

private:
    friend class Instance;
    LilvWorld* world = nullptr;

    Host (const Host&) = delete;
    Host& operator= (const Host&) = delete;
};

class Instance
{
public:
    Instance (Host& host, double rate = 48000.0, int maxBlock = 512);
    ~Instance();

    bool isValid() const noexcept { return instance != nullptr; }

    // What the host sends in one block, at its first frame.
    struct Input
    {
        std::vector<std::vector<uint8_t>> midi;
        std::vector<std::pair<int, float>> values;   // parameter index, value
    };

    // Runs one block of `frames`. The output buffer has room for
    // `outputCapacity` bytes (a DAW's usual room, the plug-in's declared
    // minimum, when 0). What the plug-in tells comes into `heard`.
    void run (int frames, std::size_t outputCapacity = 0, const Input& input = {});

    // The last value the plug-in told for each parameter index, and how many
    // patch:Set messages it sent (all blocks).
    std::map<int, float> heard;
    int setsHeard = 0;

    // The last block's output.
    std::vector<float> left, right;

    State save();
    bool restore (const State& state);

    // The plug-in's declared room for its output messages.
    std::size_t declaredOutputSize() const noexcept { return outputMinimum; }

private:
    void readOutput();

    Host& host;
    LilvInstance* instance = nullptr;
    int maxBlock;
    std::size_t outputMinimum = 8192;

    uint32_t audioOut[2] { 0, 0 };
    uint32_t eventsIn = 0, eventsOut = 0;
    std::vector<std::pair<uint32_t, float>> controls;   // port, value (latency, freewheeling, enabled)
    std::vector<uint64_t> inputBuffer, outputBuffer;    // 8-byte aligned atom sequences

    std::vector<LV2_Options_Option> options;
    int32_t optionMaxBlock = 0, optionMinBlock = 1, optionSequenceSize = 0;
    float optionRate = 0.0f;
    std::vector<LV2_Feature> featureData;
    std::vector<const LV2_Feature*> features;

    LV2_Atom_Forge forge;
    LV2_URID atomSequence, atomObject, atomBlank, atomFloat, atomUrid, atomChunk, atomInt, midiEvent,
        patchSet, patchProperty, patchValue;

    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;
};
} // namespace plainlv2
