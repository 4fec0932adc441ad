#pragma once

#include <juce_core/juce_core.h>

// Names of program types, module types and the parameters of each module type.
// Stored documents (presets, snapshots, controller mappings) name things by
// these texts; the code uses the numbers. All tables are constant data, so
// they are complete before any static initialiser runs; the juce::String
// results are built on demand.

// The kind of voice a module instance and its parameters belong to.
namespace ProgramType
{
enum : int
{
    Voice = 0,
    ProgramVoice = 1,
    ProgramEffect = 2,
    Synthesizer = 3
};
constexpr int count = 4;
} // namespace ProgramType

// The kind of a module; the value is the position of its name in ModuleTypeNames.
// Not to be confused with the program types: "SynthesizerModule" (41) is a module
// type, "Synthesizer" a program type.
namespace ModuleType
{
enum : int
{
    SimpleOscillator = 0,
    SineGenerator = 1,
    AlgoTester = 2,
    SimpleEnvelope = 3,
    SimpleVca = 4,
    KeyboardFollow = 5,
    SimpleFilter = 6,
    InputBus = 7,
    OutputBus = 8,
    Mixer = 9,
    Arpeggiator = 10,
    Lfo = 11,
    StereoMixer = 12,
    ExternalAudioIn = 13,
    LoopingEnvelope = 14,
    AdsrEnvelope = 15,
    BounceEnvelope = 16,
    WavetableOscillator = 17,
    AnalogOscillator = 18,
    Noise = 19,
    Feedback = 20,
    MouthFilter = 21,
    FuzzDistortion = 22,
    OverDrive = 23,
    ParamEq = 24,
    PhaserFilter = 25,
    Crusher = 26,
    RingMod = 27,
    ShelvingEq = 28,
    SingleFilter = 29,
    DualFilter = 30,
    Vca = 31,
    Sequencer = 32,
    WavetableLfo = 33,
    Phaser = 34,
    Reverb = 35,
    RhythmDelay = 36,
    Echo = 37,
    DoubleEcho = 38,
    PingPongEcho = 39,
    Chorus = 40,
    SynthesizerModule = 41,
    MultiModeFilter = 42,
    StereoBypass = 43,
    MonoBypass = 44,
    GlobalConfigurationSaved = 45,
    GlobalConfigurationUnSaved = 46,
    Panner = 47,
    VPSOscillator = 48,
    BucketDelay = 49,
    TubeDistortion = 50
};
constexpr int count = 51;
} // namespace ModuleType

// A constant list of names read by index: an index outside the list gives "".
struct NameTable
{
    const char* const* texts;
    int count;

    constexpr int size() const noexcept { return count; }

    // The raw text, "" for an index outside the list.
    constexpr const char* text (int index) const noexcept
    {
        return (index >= 0 && index < count) ? texts[index] : "";
    }

    juce::String operator[] (int index) const { return juce::String (text (index)); }
};

namespace detail
{
inline constexpr const char* programTypeNameTexts[ProgramType::count] = {
    "Voice", "ProgramVoice", "ProgramEffect", "Synthesizer"
};

inline constexpr const char* moduleTypeNameTexts[ModuleType::count] = {
    "SimpleOscillator", "SineGenerator", "AlgoTester", "SimpleEnvelope", "SimpleVca",
    "KeyboardFollow", "SimpleFilter", "InputBus", "OutputBus", "Mixer",
    "Arpeggiator", "Lfo", "StereoMixer", "ExternalAudioIn", "LoopingEnvelope",
    "AdsrEnvelope", "BounceEnvelope", "WavetableOscillator", "AnalogOscillator", "Noise",
    "Feedback", "MouthFilter", "FuzzDistortion", "OverDrive", "ParamEq",
    "PhaserFilter", "Crusher", "RingMod", "ShelvingEq", "SingleFilter",
    "DualFilter", "Vca", "Sequencer", "WavetableLfo", "Phaser",
    "Reverb", "RhythmDelay", "Echo", "DoubleEcho", "PingPongEcho",
    "Chorus", "SynthesizerModule", "MultiModeFilter", "StereoBypass", "MonoBypass",
    "GlobalConfigurationSaved", "GlobalConfigurationUnSaved", "Panner", "VPSOscillator", "BucketDelay",
    "TubeDistortion"
};
} // namespace detail

// Indexed by ProgramType (0..3) and ModuleType (0..50).
inline constexpr NameTable ProgramTypeNames { detail::programTypeNameTexts, ProgramType::count };
inline constexpr NameTable ModuleTypeNames { detail::moduleTypeNameTexts, ModuleType::count };

// The ModuleType whose name equals `name` exactly (case counts, nothing trimmed), else -1.
int getModuleTypeFromName (const juce::String& name) noexcept;

// The ProgramType whose name equals `name` exactly, else -1.
int getProgramTypeFromName (const juce::String& name) noexcept;
