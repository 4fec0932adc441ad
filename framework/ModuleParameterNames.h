/*
 * Holds the ordered parameter names of each module type as constant tables and looks a name up by
 * module type and parameter index. nameList wraps each per-type array in a NameTable that carries
 * its length. ModuleParameterNames puts each of those tables at the row of its ModuleType number
 * and noParameters in every other row. getModuleParameterCount and getModuleParameterNameText
 * check the type range first and leave the index check to NameTable, so neither reads outside an
 * array. getModuleParameterName turns the resulting text into a String.
 */
#pragma once

#include "framework/ModuleNames.h"

#include <iterator>

// The ordered parameter names of every module type that has parameters. The
// position of a name is the parameter's index in its module: the index of its
// value in the module's configuration and the text after "/" in its identifier.
// Preset and snapshot files store a module's values under these names, and
// controller mappings name their parameter by them, so they are spelt exactly
// as stored, irregular ones included ("Ping_Time", "WaveTableIndex1").

namespace detail
{
// Two glide times come first, then five X/Y point pairs for each glide, then the pitch-wheel
// amount: 2 + 10 + 10 + 1 = 23 names. So "Glide2_X1" is index 12 and "PitchWheelAmount" is index
// 22. The 23 also matches the value count that ZEK_MODULE_KINDS lists for KeyboardFollow.
inline constexpr const char* keyboardFollowParameterNames[] = {
    "Glide1_Time", "Glide2_Time",
    "Glide1_X1", "Glide1_Y1", "Glide1_X2", "Glide1_Y2", "Glide1_X3", "Glide1_Y3", "Glide1_X4", "Glide1_Y4", "Glide1_X5", "Glide1_Y5",
    "Glide2_X1", "Glide2_Y1", "Glide2_X2", "Glide2_Y2", "Glide2_X3", "Glide2_Y3", "Glide2_X4", "Glide2_Y4", "Glide2_X5", "Glide2_Y5",
    "PitchWheelAmount"
};
// One level per channel, from "Ch1Level" at index 0 to "Ch6Level" at index 5.
inline constexpr const char* mixerParameterNames[] = {
    "Ch1Level", "Ch2Level", "Ch3Level", "Ch4Level", "Ch5Level", "Ch6Level"
};
// Eleven names. "Enabled" is index 8, so a value stored under that name belongs at position 8 of
// the Arpeggiator's configuration.
inline constexpr const char* arpeggiatorParameterNames[] = {
    "Pattern", "Rate", "Sync", "Center", "NoteLength", "Shift", "Swing", "PushDrag", "Enabled", "Mode", "Hold"
};
inline constexpr const char* adsrEnvelopeParameterNames[] = {
    "Attack", "Decay", "Sustain", "Release", "Snap"
};
// A shared name does not keep its position across types: "CoarseTune" is index 3 here, 1 in the
// analog oscillator and 2 in the VPS oscillator. An index means something only together with its
// module type.
inline constexpr const char* wavetableOscillatorParameterNames[] = {
    "WaveTableIndex1", "WaveTableIndex2", "TableFader", "CoarseTune", "FineTune", "SubOn", "SyncOn"
};
inline constexpr const char* analogOscillatorParameterNames[] = {
    "WaveType", "CoarseTune", "FineTune", "SubOn", "PulseWidth", "SyncOn"
};
inline constexpr const char* noiseParameterNames[] = {
    "NoiseType", "FilterType", "FilterFreq", "FilterRes"
};
inline constexpr const char* feedbackParameterNames[] = {
    "FeedbackTune", "FeedbackLevel"
};
// Each effect list in this file starts with "InputMix" at index 0. This one ends with "OutVol",
// while ParamEq, ShelvingEq and the master effects end with "OutputVol". Both spellings are the
// stored texts and must stay as they are.
inline constexpr const char* mouthFilterParameterNames[] = {
    "InputMix", "Shape1", "Shape2", "Shape3", "ShapeFader", "OutVol"
};
inline constexpr const char* fuzzDistortionParameterNames[] = {
    "InputMix", "Amount", "Tone", "OutVol"
};
inline constexpr const char* overDriveParameterNames[] = {
    "InputMix", "Amount", "Tone", "OutVol"
};
// Two bands, each with frequency, Q and level, sit between the input mix and the output volume, 8
// names in all.
inline constexpr const char* paramEqParameterNames[] = {
    "InputMix", "Band1Freq", "Band1Q", "Band1Level", "Band2Freq", "Band2Q", "Band2Level", "OutputVol"
};
inline constexpr const char* phaserFilterParameterNames[] = {
    "InputMix", "PhaserFreq", "Res", "NumNotches", "OutVol"
};
inline constexpr const char* crusherParameterNames[] = {
    "InputMix", "BitCrush", "RateCrush", "OutVol"
};
inline constexpr const char* ringModParameterNames[] = {
    "InputMix", "SineFreq", "Amount", "OutVol"
};
inline constexpr const char* shelvingEqParameterNames[] = {
    "InputMix", "LowFreq", "LowLevel", "HighFreq", "HighLevel", "OutputVol"
};
inline constexpr const char* singleFilterParameterNames[] = {
    "Freq", "Res", "FilterType"
};
inline constexpr const char* dualFilterParameterNames[] = {
    "Filter1Freq", "Filter1Res", "Filter1Type", "Filter2Freq", "Filter2Res", "Filter2Type", "SerialParallel"
};
inline constexpr const char* vcaParameterNames[] = {
    "Level"
};
// Four loop settings come first, then sixteen step levels at indices 4 to 19, then five more names
// at 20 to 24: 25 in all. Inserting a name anywhere but the end shifts every later index, e.g.
// "LoopDirection" from 24 to 25. That also moves the configuration slot its stored value is read
// into.
inline constexpr const char* sequencerParameterNames[] = {
    "LoopStart", "LoopEnd", "Randomize", "OutputSmooth",
    "StepLevel1", "StepLevel2", "StepLevel3", "StepLevel4", "StepLevel5", "StepLevel6", "StepLevel7", "StepLevel8",
    "StepLevel9", "StepLevel10", "StepLevel11", "StepLevel12", "StepLevel13", "StepLevel14", "StepLevel15", "StepLevel16",
    "NewNoteRestart", "HostSync", "Rate", "Note", "LoopDirection"
};
inline constexpr const char* wavetableLfoParameterNames[] = {
    "Rate1", "Rate2", "Level", "Phase1", "Phase2", "WaveType1", "WaveType2", "FadeInTime", "DelayStartTime",
    "WaveMix", "Retrigg", "HostSync"
};
inline constexpr const char* phaserParameterNames[] = {
    "InputMix", "LfoShape", "Amount", "SweepStart", "Resonance", "Rate", "NumStages", "HostSync", "OutputVol"
};
// The input filters "InputLowCut" and "InputHighCut" come last, at 7 and 8, after "OutputVol" at
// 6. Positions here do not follow signal order, so a new name goes at the end, not beside related
// ones.
inline constexpr const char* reverbParameterNames[] = {
    "InputMix", "Predelay", "Diffuse", "Size", "LowCut", "HighCut", "OutputVol", "InputLowCut", "InputHighCut"
};
inline constexpr const char* echoParameterNames[] = {
    "InputMix", "LowCut", "HighCut", "EchoTime", "Feedback", "HostSync", "OutputVol"
};
inline constexpr const char* doubleEchoParameterNames[] = {
    "InputMix", "Time1", "Time2", "Feedback", "LowCut", "HighCut", "HostSync", "OutputVol"
};
// The pong time comes first: "PongTime" is index 1 and "Ping_Time" is index 2.
inline constexpr const char* pingPongEchoParameterNames[] = {
    "InputMix", "PongTime", "Ping_Time", "Feedback", "LowCut", "HighCut", "HostSync", "OutputVol"
};
inline constexpr const char* chorusParameterNames[] = {
    "InputMix", "Rate", "Depth", "ModShape", "HostSync", "Feedback", "DelayTime", "Spread", "OutputVol"
};
// "MasterTune" is index 8 here and index 1 in GlobalConfigurationSaved. A name alone therefore
// does not pick out a parameter; a lookup must start from the module type.
inline constexpr const char* synthesizerModuleParameterNames[] = {
    "VoicePolyphony", "UnisonOn", "NumUnisonVoices", "GlobalDetune", "MonoModeLegato", "NoteStealingAlgo",
    "PresetBpm", "ExternHostSync", "MasterTune", "MasterVolume", "EconMode", "TimelineSync"
};
inline constexpr const char* globalConfigurationSavedParameterNames[] = {
    "MidiReceiveChannel", "MasterTune", "OSCReceivePort", "OSCOn", "AppleRemoteOn"
};
inline constexpr const char* globalConfigurationUnSavedParameterNames[] = {
    "TestTone440On"
};
inline constexpr const char* pannerParameterNames[] = {
    "InputMix", "Pan", "OutputVol"
};
inline constexpr const char* vpsOscillatorParameterNames[] = {
    "Vertical", "Horizontal", "CoarseTune", "FineTune"
};
inline constexpr const char* bucketDelayParameterNames[] = {
    "InputMix", "DelayTime", "Feedback", "HostSync", "OutputVol"
};
inline constexpr const char* tubeDistortionParameterNames[] = {
    "InputMix", "Drive", "Crunch", "LowCut", "HighCut", "OutputVol"
};

// N is deduced from the array itself, so each table's count equals its list's length and adding a
// name needs no count updated by hand.
template <int N>
constexpr NameTable nameList (const char* const (&texts)[N]) noexcept { return { texts, N }; }

// Rows without parameters hold a null pointer with count 0. NameTable::text checks the index
// against the count before it reads texts, so any index on such a row, e.g. type 7 (InputBus) with
// index 0, returns "" without dereferencing the null pointer.
inline constexpr NameTable noParameters { nullptr, 0 };
} // namespace detail

// Indexed by ModuleType; 34 types have a list, the others an empty one.
inline constexpr NameTable ModuleParameterNames[] = {
    detail::noParameters,                                              //  0 SimpleOscillator
    detail::noParameters,                                              //  1 SineGenerator
    detail::noParameters,                                              //  2 AlgoTester
    detail::noParameters,                                              //  3 SimpleEnvelope
    detail::noParameters,                                              //  4 SimpleVca
    detail::nameList (detail::keyboardFollowParameterNames),           //  5 KeyboardFollow
    detail::noParameters,                                              //  6 SimpleFilter
    detail::noParameters,                                              //  7 InputBus
    detail::noParameters,                                              //  8 OutputBus
    detail::nameList (detail::mixerParameterNames),                    //  9 Mixer
    detail::nameList (detail::arpeggiatorParameterNames),              // 10 Arpeggiator
    detail::noParameters,                                              // 11 Lfo
    detail::noParameters,                                              // 12 StereoMixer
    detail::noParameters,                                              // 13 ExternalAudioIn
    detail::noParameters,                                              // 14 LoopingEnvelope
    detail::nameList (detail::adsrEnvelopeParameterNames),             // 15 AdsrEnvelope
    detail::noParameters,                                              // 16 BounceEnvelope
    detail::nameList (detail::wavetableOscillatorParameterNames),      // 17 WavetableOscillator
    detail::nameList (detail::analogOscillatorParameterNames),         // 18 AnalogOscillator
    detail::nameList (detail::noiseParameterNames),                    // 19 Noise
    detail::nameList (detail::feedbackParameterNames),                 // 20 Feedback
    detail::nameList (detail::mouthFilterParameterNames),              // 21 MouthFilter
    detail::nameList (detail::fuzzDistortionParameterNames),           // 22 FuzzDistortion
    detail::nameList (detail::overDriveParameterNames),                // 23 OverDrive
    detail::nameList (detail::paramEqParameterNames),                  // 24 ParamEq
    detail::nameList (detail::phaserFilterParameterNames),             // 25 PhaserFilter
    detail::nameList (detail::crusherParameterNames),                  // 26 Crusher
    detail::nameList (detail::ringModParameterNames),                  // 27 RingMod
    detail::nameList (detail::shelvingEqParameterNames),               // 28 ShelvingEq
    detail::nameList (detail::singleFilterParameterNames),             // 29 SingleFilter
    detail::nameList (detail::dualFilterParameterNames),               // 30 DualFilter
    detail::nameList (detail::vcaParameterNames),                      // 31 Vca
    detail::nameList (detail::sequencerParameterNames),                // 32 Sequencer
    detail::nameList (detail::wavetableLfoParameterNames),             // 33 WavetableLfo
    detail::nameList (detail::phaserParameterNames),                   // 34 Phaser
    detail::nameList (detail::reverbParameterNames),                   // 35 Reverb
    detail::noParameters,                                              // 36 RhythmDelay
    detail::nameList (detail::echoParameterNames),                     // 37 Echo
    detail::nameList (detail::doubleEchoParameterNames),               // 38 DoubleEcho
    detail::nameList (detail::pingPongEchoParameterNames),             // 39 PingPongEcho
    detail::nameList (detail::chorusParameterNames),                   // 40 Chorus
    detail::nameList (detail::synthesizerModuleParameterNames),        // 41 SynthesizerModule
    detail::noParameters,                                              // 42 MultiModeFilter
    detail::noParameters,                                              // 43 StereoBypass
    detail::noParameters,                                              // 44 MonoBypass
    detail::nameList (detail::globalConfigurationSavedParameterNames), // 45 GlobalConfigurationSaved
    detail::nameList (detail::globalConfigurationUnSavedParameterNames), // 46 GlobalConfigurationUnSaved
    detail::nameList (detail::pannerParameterNames),                   // 47 Panner
    detail::nameList (detail::vpsOscillatorParameterNames),            // 48 VPSOscillator
    detail::nameList (detail::bucketDelayParameterNames),              // 49 BucketDelay
    detail::nameList (detail::tubeDistortionParameterNames)            // 50 TubeDistortion
};
// Sized by its rows, so that a row left out stops the build instead of
// reading as a type without parameters.
static_assert (std::size (ModuleParameterNames) == ModuleType::count, "one row per module type");

// Number of parameters of a module type; 0 for a type without a list or outside 0..50.
constexpr int getModuleParameterCount (int moduleType) noexcept
{
    // Negative types, and types of 51 or more, give 0 before any row is read. A noParameters row
    // also gives 0, e.g. 36 (RhythmDelay), while 32 (Sequencer) gives 25.
    return (moduleType >= 0 && moduleType < ModuleType::count) ? ModuleParameterNames[moduleType].size() : 0;
}

// The raw name; "" for a type without a list or outside 0..50, and for an index
// outside the type's list.
constexpr const char* getModuleParameterNameText (int moduleType, int indexInModule) noexcept
{
    // The type is range-checked here and the index inside NameTable::text. So (21, 4) gives
    // "ShapeFader", (21, 6) gives "" because MouthFilter has only six names, and (51, 0) gives ""
    // without touching the array.
    return (moduleType >= 0 && moduleType < ModuleType::count) ? ModuleParameterNames[moduleType].text (indexInModule) : "";
}

// The name as a String; "" in the same cases.
juce::String getModuleParameterName (int moduleType, int indexInModule);
