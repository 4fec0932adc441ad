/*
 * A small LV2 host on lilv, enough to drive one plug-in as a DAW would. Host loads a single bundle
 * into its own lilv world and finds the plug-in by URI; its UridMap hands out URIDs both ways
 * under a mutex and is shared by every Instance made from that Host. Instance connects the ports
 * it needs by symbol, sizes its atom buffers from the plug-in's own minimum, then instantiates and
 * activates. Each run forges MIDI and patch:Set messages into the input, offers an output of
 * chosen room, and records the float values the plug-in sends back. save and restore pass state
 * through the plug-in's state interface as bytes keyed by URI strings.
 */
#include "tests/app/plugin/PlainLv2Host.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/resize-port/resize-port.h>
#include <lv2/state/state.h>

#include <algorithm>
#include <cstring>

namespace plainlv2
{
namespace
{
// The atom buffers count 8-byte elements, so a byte count is rounded up to whole words: 13 bytes
// take 2 words, 16 take 2, 17 take 3.
constexpr std::size_t wordsFor (std::size_t bytes) { return (bytes + 7) / 8; }

// The parameter index of a property "<plug-in URI>:p<index>", or -1.
int parameterIndexOf (const std::string& property, const std::string& pluginUri)
{
    const auto prefix = pluginUri + ":p";
    // With pluginUri "urn:x", "urn:x:p42" gives 42, while "urn:x:p" (no digits) and "urn:y:p1"
    // give -1.
    if (property.rfind (prefix, 0) != 0 || property.size() == prefix.size())
        return -1;
    const auto digits = property.substr (prefix.size());
    // A sign or any other character rejects the property, so "urn:x:p-1" and "urn:x:p4a" give -1
    // rather than a partial number.
    if (digits.find_first_not_of ("0123456789") != std::string::npos)
        return -1;
    return std::stoi (digits);
}
} // namespace

//==============================================================================
UridMap::UridMap()
{
    // The handles are this object's address, so the map must stay where it was built for as long
    // as a plug-in holds these features.
    mapFeature.handle = this;
    mapFeature.map = [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridMap*> (self)->map (uri); };
    unmapFeature.handle = this;
    unmapFeature.unmap = [] (LV2_URID_Unmap_Handle self, LV2_URID urid) -> const char*
    {
        auto& map = *static_cast<UridMap*> (self);
        const std::lock_guard<std::mutex> held (map.lock);
        // URIDs start at 1: the n-th URI stored is uris[n - 1]; 0 or an unknown number gives
        // nullptr.
        return urid >= 1 && urid <= map.uris.size() ? map.uris[urid - 1].c_str() : nullptr;
    };
}

LV2_URID UridMap::map (const std::string& uri)
{
    const std::lock_guard<std::mutex> held (lock);
    const auto found = numbers.find (uri);
    if (found != numbers.end())
        return found->second;
    uris.push_back (uri);
    // The first new URI gets 1, the next 2, so 0 is never handed out; a URI asked for again
    // returns its earlier number.
    return numbers[uri] = (LV2_URID) uris.size();
}

std::string UridMap::unmap (LV2_URID urid)
{
    const std::lock_guard<std::mutex> held (lock);
    // An unknown URID gives an empty string, which matches no state key and no parameter property.
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1] : std::string();
}

//==============================================================================
Host::Host (const std::string& bundleFolder, const std::string& pluginUri) : uri (pluginUri)
{
    world = lilv_world_new();
    // Only this bundle is loaded, not the system's plug-ins; the trailing slash makes the path a
    // directory URI.
    auto* bundle = lilv_new_file_uri (world, nullptr, (bundleFolder + "/").c_str());
    lilv_world_load_bundle (world, bundle);
    lilv_node_free (bundle);

    auto* wanted = lilv_new_uri (world, pluginUri.c_str());
    // plugin stays null when the bundle lacks this URI; Instance checks found() before using it.
    plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), wanted);
    lilv_node_free (wanted);
}

Host::~Host()
{
    // Instances keep a reference to this Host and use its world, plugin and urids, so the Host
    // must outlive them.
    lilv_world_free (world);
}

//==============================================================================
Instance::Instance (Host& hostIn, double rate, int maxBlockIn)
    : host (hostIn), maxBlock (maxBlockIn)
{
    // Without the plug-in, instance stays null and run, save and restore do nothing, return an
    // empty state or return false.
    if (! host.found())
        return;

    auto& urids = host.urids;
    // Mapped once here so that run and readOutput compare plain integers.
    atomSequence = urids.map (LV2_ATOM__Sequence);
    atomObject = urids.map (LV2_ATOM__Object);
    atomBlank = urids.map (LV2_ATOM__Blank);
    atomFloat = urids.map (LV2_ATOM__Float);
    atomUrid = urids.map (LV2_ATOM__URID);
    atomChunk = urids.map (LV2_ATOM__Chunk);
    atomInt = urids.map (LV2_ATOM__Int);
    midiEvent = urids.map (LV2_MIDI__MidiEvent);
    patchSet = urids.map (LV2_PATCH__Set);
    patchProperty = urids.map (LV2_PATCH__property);
    patchValue = urids.map (LV2_PATCH__value);
    lv2_atom_forge_init (&forge, &urids.mapFeature);

    // The ports by symbol, and the room the plug-in asks for its messages.
    auto* world = host.world;
    const auto portIndex = [&] (const char* symbol) -> uint32_t
    {
        auto* node = lilv_new_string (world, symbol);
        const auto* port = lilv_plugin_get_port_by_symbol (host.plugin, node);
        lilv_node_free (node);
        // UINT32_MAX marks a port the plug-in does not have.
        return port != nullptr ? lilv_port_get_index (host.plugin, port) : UINT32_MAX;
    };
    audioOut[0] = portIndex ("audio_out_1");
    audioOut[1] = portIndex ("audio_out_2");
    eventsIn = portIndex ("in");
    eventsOut = portIndex ("out");
    // These control ports are optional and connected only if present; enabled is 1 so the plug-in
    // runs unbypassed.
    const std::pair<const char*, float> controlPorts[] { { "latency", 0.0f }, { "freeWheeling", 0.0f }, { "enabled", 1.0f } };
    for (const auto& [symbol, value] : controlPorts)
        if (const auto index = portIndex (symbol); index != UINT32_MAX)
            controls.emplace_back (index, value);

    if (eventsOut != UINT32_MAX)
    {
        auto* minimumSize = lilv_new_uri (world, LV2_RESIZE_PORT__minimumSize);
        const auto* port = lilv_plugin_get_port_by_index (host.plugin, eventsOut);
        if (auto* sizes = lilv_port_get_value (host.plugin, port, minimumSize))
        {
            if (lilv_nodes_size (sizes) > 0)
                outputMinimum = (std::size_t) lilv_node_as_int (lilv_nodes_get_first (sizes));
            lilv_nodes_free (sizes);
        }
        lilv_node_free (minimumSize);
    }
    // With a minimum of 8192 bytes, the input gets 1024 words and the output (8192 + 16 + 7) / 8 =
    // 1026, room for the minimum plus a sequence header.
    inputBuffer.assign (wordsFor (outputMinimum), 0);
    outputBuffer.assign (wordsFor (outputMinimum + sizeof (LV2_Atom_Sequence)), 0);

    // The features and options every LV2 DAW gives.
    optionMaxBlock = maxBlock;
    optionSequenceSize = (int32_t) outputMinimum;
    optionRate = (float) rate;
    const auto option = [&] (const char* key, const void* value, uint32_t size, LV2_URID type)
    {
        // Each option points at a member field, so those fields must live as long as the instance.
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, urids.map (key), size, type, value });
    };
    option (LV2_BUF_SIZE__maxBlockLength, &optionMaxBlock, sizeof (int32_t), atomInt);
    option (LV2_BUF_SIZE__minBlockLength, &optionMinBlock, sizeof (int32_t), atomInt);
    option (LV2_BUF_SIZE__sequenceSize, &optionSequenceSize, sizeof (int32_t), atomInt);
    option (LV2_PARAMETERS__sampleRate, &optionRate, sizeof (float), atomFloat);
    // The all-zero entry ends the options list.
    options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });

    featureData = { { LV2_URID__map, &urids.mapFeature },
                    { LV2_URID__unmap, &urids.unmapFeature },
                    { LV2_OPTIONS__options, options.data() },
                    { LV2_BUF_SIZE__boundedBlockLength, nullptr } };
    // features holds addresses into featureData, so featureData must not be resized after this
    // loop; the null entry ends the list.
    for (auto& feature : featureData)
        features.push_back (&feature);
    features.push_back (nullptr);

    // Without both audio outputs and both event ports, no instance is made.
    if (audioOut[0] == UINT32_MAX || audioOut[1] == UINT32_MAX || eventsIn == UINT32_MAX || eventsOut == UINT32_MAX)
        return;

    instance = lilv_plugin_instantiate (host.plugin, rate, features.data());
    if (instance == nullptr)
        return;

    // The audio buffers hold maxBlock frames; run clamps frames to that, so the plug-in never
    // writes past them.
    left.assign ((std::size_t) maxBlock, 0.0f);
    right.assign ((std::size_t) maxBlock, 0.0f);
    lilv_instance_connect_port (instance, audioOut[0], left.data());
    lilv_instance_connect_port (instance, audioOut[1], right.data());
    lilv_instance_connect_port (instance, eventsIn, inputBuffer.data());
    lilv_instance_connect_port (instance, eventsOut, outputBuffer.data());
    // Each control is connected by the address of its element in controls, which is not grown
    // afterwards.
    for (auto& [port, value] : controls)
        lilv_instance_connect_port (instance, port, &value);
    // Activated once here and deactivated in the destructor before the instance is freed.
    lilv_instance_activate (instance);
}

Instance::~Instance()
{
    if (instance != nullptr)
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
}

void Instance::run (int frames, std::size_t outputCapacity, const Input& input)
{
    if (instance == nullptr)
        return;
    // A request of 0 frames runs 1; one above maxBlock runs maxBlock.
    frames = std::clamp (frames, 1, maxBlock);

    // The input sequence: MIDI, then the host's values.
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (inputBuffer.data()), inputBuffer.size() * 8);
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head (&forge, &sequence, 0);
    for (const auto& message : input.midi)
    {
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_atom (&forge, (uint32_t) message.size(), midiEvent);
        lv2_atom_forge_write (&forge, message.data(), (uint32_t) message.size());
    }
    for (const auto& [index, value] : input.values)
    {
        lv2_atom_forge_frame_time (&forge, 0);
        LV2_Atom_Forge_Frame object;
        // Each value goes in as a patch:Set whose property is "<uri>:p<index>", the form
        // parameterIndexOf reads back, at time 0 after every MIDI event.
        lv2_atom_forge_object (&forge, &object, 0, patchSet);
        lv2_atom_forge_key (&forge, patchProperty);
        lv2_atom_forge_urid (&forge, host.urids.map (host.uri + ":p" + std::to_string (index)));
        lv2_atom_forge_key (&forge, patchValue);
        lv2_atom_forge_float (&forge, value);
        lv2_atom_forge_pop (&forge, &object);
    }
    lv2_atom_forge_pop (&forge, &sequence);

    // The output sequence: empty, with the room the host gives.
    const auto room = outputCapacity > 0 ? outputCapacity : outputMinimum;
    auto* out = reinterpret_cast<LV2_Atom_Sequence*> (outputBuffer.data());
    // The output starts as a Chunk whose size is the room offered; the plug-in replaces it with a
    // Sequence when it writes one.
    out->atom.type = atomChunk;
    out->atom.size = (uint32_t) std::min (room, outputBuffer.size() * 8);

    // The audio buffers are cleared each block so nothing from an earlier block remains in them.
    std::fill (left.begin(), left.end(), 0.0f);
    std::fill (right.begin(), right.end(), 0.0f);
    lilv_instance_run (instance, (uint32_t) frames);
    readOutput();
}

void Instance::readOutput()
{
    const auto* out = reinterpret_cast<const LV2_Atom_Sequence*> (outputBuffer.data());
    // If the plug-in left the Chunk in place or claims more than the buffer holds, the block is
    // read as having no messages.
    if (out->atom.type != atomSequence || out->atom.size > outputBuffer.size() * 8)
        return;

    LV2_ATOM_SEQUENCE_FOREACH (out, event)
    {
        if (event->body.type != atomObject && event->body.type != atomBlank)
            continue;
        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
        if (object->body.otype != patchSet)
            continue;

        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        lv2_atom_object_get (object, patchProperty, &property, patchValue, &value, 0);
        // Only patch:Set objects with a URID property and a Float value are taken; anything else
        // is skipped.
        if (property == nullptr || value == nullptr || property->type != atomUrid || value->type != atomFloat)
            continue;

        // setsHeard counts every such message, even for properties that are not parameters; heard
        // keeps the last value per index, so a later set in the block wins.
        ++setsHeard;
        const auto index = parameterIndexOf (host.urids.unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body), host.uri);
        if (index >= 0)
            heard[index] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
    }
}

//==============================================================================
State Instance::save()
{
    State state;
    const auto* interface = instance != nullptr
        ? static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface))
        : nullptr;
    if (interface == nullptr)
        return state;

    struct Saving
    {
        State& state;
        UridMap& urids;
    } saving { state, host.urids };

    const auto store = [] (LV2_State_Handle handle, uint32_t key, const void* value, std::size_t size, uint32_t type,
                           uint32_t) -> LV2_State_Status
    {
        auto& into = *static_cast<Saving*> (handle);
        // Keys and types are kept as URI strings, so the state can be restored into an instance
        // whose map numbers them differently; a key stored twice keeps the last value.
        auto& stored = into.state[into.urids.unmap (key)];
        stored.type = into.urids.unmap (type);
        stored.bytes.assign (static_cast<const char*> (value), static_cast<const char*> (value) + size);
        return LV2_STATE_SUCCESS;
    };
    interface->save (lilv_instance_get_handle (instance), store, &saving,
                     LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
    return state;
}

bool Instance::restore (const State& state)
{
    const auto* interface = instance != nullptr
        ? static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface))
        : nullptr;
    if (interface == nullptr)
        return false;

    struct Restoring
    {
        const State& state;
        UridMap& urids;
    } restoring { state, host.urids };

    const auto retrieve = [] (LV2_State_Handle handle, uint32_t key, std::size_t* size, uint32_t* type,
                              uint32_t* flags) -> const void*
    {
        auto& from = *static_cast<Restoring*> (handle);
        const auto found = from.state.find (from.urids.unmap (key));
        // A key the state lacks gives nullptr, which tells the plug-in it is absent.
        if (found == from.state.end())
            return nullptr;
        *size = found->second.bytes.size();
        *type = from.urids.map (found->second.type);
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        // The pointer points into the State's own bytes, which outlive the call because restore
        // holds the State by reference for its whole length.
        return found->second.bytes.data();
    };
    // true only when the plug-in reports success.
    return interface->restore (lilv_instance_get_handle (instance), retrieve, &restoring,
                               LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data())
           == LV2_STATE_SUCCESS;
}
} // namespace plainlv2
