#pragma once

#include <juce_core/juce_core.h>

#include <iterator>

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
// Columns: the type's name, which is also the text stored documents use for
// it, and its number, its position in the list.
#define ZEK_MODULE_TYPES(X) \
    X (SimpleOscillator, 0) \
    X (SineGenerator, 1) \
    X (AlgoTester, 2) \
    X (SimpleEnvelope, 3) \
    X (SimpleVca, 4) \
    X (KeyboardFollow, 5) \
    X (SimpleFilter, 6) \
    X (InputBus, 7) \
    X (OutputBus, 8) \
    X (Mixer, 9) \
    X (Arpeggiator, 10) \
    X (Lfo, 11) \
    X (StereoMixer, 12) \
    X (ExternalAudioIn, 13) \
    X (LoopingEnvelope, 14) \
    X (AdsrEnvelope, 15) \
    X (BounceEnvelope, 16) \
    X (WavetableOscillator, 17) \
    X (AnalogOscillator, 18) \
    X (Noise, 19) \
    X (Feedback, 20) \
    X (MouthFilter, 21) \
    X (FuzzDistortion, 22) \
    X (OverDrive, 23) \
    X (ParamEq, 24) \
    X (PhaserFilter, 25) \
    X (Crusher, 26) \
    X (RingMod, 27) \
    X (ShelvingEq, 28) \
    X (SingleFilter, 29) \
    X (DualFilter, 30) \
    X (Vca, 31) \
    X (Sequencer, 32) \
    X (WavetableLfo, 33) \
    X (Phaser, 34) \
    X (Reverb, 35) \
    X (RhythmDelay, 36) \
    X (Echo, 37) \
    X (DoubleEcho, 38) \
    X (PingPongEcho, 39) \
    X (Chorus, 40) \
    X (SynthesizerModule, 41) \
    X (MultiModeFilter, 42) \
    X (StereoBypass, 43) \
    X (MonoBypass, 44) \
    X (GlobalConfigurationSaved, 45) \
    X (GlobalConfigurationUnSaved, 46) \
    X (Panner, 47) \
    X (VPSOscillator, 48) \
    X (BucketDelay, 49) \
    X (TubeDistortion, 50)

namespace detail
{
inline constexpr int moduleTypeNumbers[] = {
   #define ZEK_MODULE_TYPE_NUMBER(Name, number) (number),
    ZEK_MODULE_TYPES (ZEK_MODULE_TYPE_NUMBER)
   #undef ZEK_MODULE_TYPE_NUMBER
};

constexpr bool moduleTypeNumbersArePositions() noexcept
{
    for (size_t i = 0; i < std::size (moduleTypeNumbers); ++i)
        if (moduleTypeNumbers[i] != (int) i)
            return false;
    return true;
}
static_assert (moduleTypeNumbersArePositions(), "a module type's number is its position in ZEK_MODULE_TYPES");
} // namespace detail

namespace ModuleType
{
enum : int
{
   #define ZEK_MODULE_TYPE_ENUMERATOR(Name, number) Name = (number),
    ZEK_MODULE_TYPES (ZEK_MODULE_TYPE_ENUMERATOR)
   #undef ZEK_MODULE_TYPE_ENUMERATOR
};
constexpr int count = (int) std::size (detail::moduleTypeNumbers);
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
inline constexpr const char* programTypeNameTexts[] = {
    "Voice", "ProgramVoice", "ProgramEffect", "Synthesizer"
};
static_assert (std::size (programTypeNameTexts) == ProgramType::count, "one name per program type");

inline constexpr const char* moduleTypeNameTexts[] = {
   #define ZEK_MODULE_TYPE_NAME(Name, number) #Name,
    ZEK_MODULE_TYPES (ZEK_MODULE_TYPE_NAME)
   #undef ZEK_MODULE_TYPE_NAME
};
} // namespace detail

// Indexed by ProgramType (0..3) and ModuleType (0..50).
inline constexpr NameTable ProgramTypeNames { detail::programTypeNameTexts, ProgramType::count };
inline constexpr NameTable ModuleTypeNames { detail::moduleTypeNameTexts, ModuleType::count };

// The ModuleType whose name equals `name` exactly (case counts, nothing trimmed), else -1.
int getModuleTypeFromName (const juce::String& name) noexcept;

// The ProgramType whose name equals `name` exactly, else -1.
int getProgramTypeFromName (const juce::String& name) noexcept;
