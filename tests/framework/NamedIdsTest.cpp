/*
 * Checks the named constants against the tables they stand for. ModuleId names and helper
 * functions must give each module's row in the module-id table, and -1 for instances or types a
 * slot cannot hold. Each parameter constant, spelled out through a macro, must be the position
 * where getModuleParameterNameText stores that exact name, with no repeats or gaps for any type.
 * getParameterIndex must turn a module id and a parameter position into the global parameter row,
 * and it must also work in a constant expression.
 */
#include "framework/ModuleIds.h"
#include "framework/ModuleParameters.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace named_ids_test
{
namespace
{
// ------------------------------------------------------------- module ids

struct IdCase
{
    // Label printed when the case fails.
    const char* name;
    // Value computed by the ModuleId name or function under test.
    int id;
    // Expected row, or -1 when the module does not exist.
    int expected;
};

TEST (ModuleIdNames, EachNameIsTheIdOfItsRow)
{
    // Rows follow a fixed layout. Numbered instances are consecutive: envelope (1) is 2 and
    // envelope (5) is 6, so envelope (n) is 1 + n. Insert slot 1 starts at 20 and slot 2 at 32, a
    // stride of 12, and a type keeps its offset: RingMod is 20 + 7 = 27 in slot 1 and 32 + 7 = 39
    // in slot 2. Master slots start at 59, 70 and 81, a stride of 11. TubeDistortion in slot 3 is
    // 81 + 8 = 89, and stereoBypass sits at offset 9 in each slot. Slot 3 has no stereoMixer, so
    // effectOutputBus at 91 directly follows 90.
    const IdCase cases[] = {
        { "noteInputBus", ModuleId::noteInputBus, 0 },
        { "noteKeyboardFollow", ModuleId::noteKeyboardFollow, 1 },
        { "envelope (1)", ModuleId::envelope (1), 2 },
        { "envelope (5)", ModuleId::envelope (5), 6 },
        { "wavetableOscillator (1)", ModuleId::wavetableOscillator (1), 7 },
        { "wavetableOscillator (4)", ModuleId::wavetableOscillator (4), 10 },
        { "analogOscillator (1)", ModuleId::analogOscillator (1), 11 },
        { "analogOscillator (4)", ModuleId::analogOscillator (4), 14 },
        { "vpsOscillator (1)", ModuleId::vpsOscillator (1), 15 },
        { "vpsOscillator (4)", ModuleId::vpsOscillator (4), 18 },
        { "mixer", ModuleId::mixer, 19 },
        { "firstInsertEffect (1)", ModuleId::firstInsertEffect (1), 20 },
        { "insertEffect (1, ShelvingEq)", ModuleId::insertEffect (1, ModuleType::ShelvingEq), 24 },
        { "insertEffect (1, PhaserFilter)", ModuleId::insertEffect (1, ModuleType::PhaserFilter), 25 },
        { "insertEffect (1, RingMod)", ModuleId::insertEffect (1, ModuleType::RingMod), 27 },
        { "insertBypass1", ModuleId::insertBypass1, 28 },
        { "singleFilter", ModuleId::singleFilter, 29 },
        { "dualFilter", ModuleId::dualFilter, 30 },
        { "filterBypass", ModuleId::filterBypass, 31 },
        { "firstInsertEffect (2)", ModuleId::firstInsertEffect (2), 32 },
        { "insertEffect (2, RingMod)", ModuleId::insertEffect (2, ModuleType::RingMod), 39 },
        { "insertBypass2", ModuleId::insertBypass2, 40 },
        { "vca", ModuleId::vca, 41 },
        { "feedback", ModuleId::feedback, 42 },
        { "noteOutputBus", ModuleId::noteOutputBus, 43 },
        { "programInputBus", ModuleId::programInputBus, 44 },
        { "programKeyboardFollow", ModuleId::programKeyboardFollow, 45 },
        { "lfo (1)", ModuleId::lfo (1), 46 },
        { "lfo (5)", ModuleId::lfo (5), 50 },
        { "sequencer (1)", ModuleId::sequencer (1), 51 },
        { "sequencer (5)", ModuleId::sequencer (5), 55 },
        { "noise", ModuleId::noise, 56 },
        { "programOutputBus", ModuleId::programOutputBus, 57 },
        { "effectInputBus", ModuleId::effectInputBus, 58 },
        { "firstMasterEffect (1)", ModuleId::firstMasterEffect (1), 59 },
        { "masterEffect (1, Reverb)", ModuleId::masterEffect (1, ModuleType::Reverb), 60 },
        { "masterEffect (1, Echo)", ModuleId::masterEffect (1, ModuleType::Echo), 61 },
        { "masterEffect (1, Chorus)", ModuleId::masterEffect (1, ModuleType::Chorus), 64 },
        { "masterEffect (1, BucketDelay)", ModuleId::masterEffect (1, ModuleType::BucketDelay), 66 },
        { "stereoBypass (1)", ModuleId::stereoBypass (1), 68 },
        { "stereoMixer (1)", ModuleId::stereoMixer (1), 69 },
        { "firstMasterEffect (2)", ModuleId::firstMasterEffect (2), 70 },
        { "stereoBypass (2)", ModuleId::stereoBypass (2), 79 },
        { "stereoMixer (2)", ModuleId::stereoMixer (2), 80 },
        { "firstMasterEffect (3)", ModuleId::firstMasterEffect (3), 81 },
        { "masterEffect (3, TubeDistortion)", ModuleId::masterEffect (3, ModuleType::TubeDistortion), 89 },
        { "stereoBypass (3)", ModuleId::stereoBypass (3), 90 },
        { "effectOutputBus", ModuleId::effectOutputBus, 91 },
        { "synthesizer", ModuleId::synthesizer, 92 },
        { "arpeggiator", ModuleId::arpeggiator, 93 },
        { "savedConfiguration", ModuleId::savedConfiguration, 94 },
        { "unsavedConfiguration", ModuleId::unsavedConfiguration, 95 },
        // instances and types a voice does not hold
        { "envelope (0)", ModuleId::envelope (0), -1 },
        { "envelope (6)", ModuleId::envelope (6), -1 },
        { "insertEffect (3, Crusher)", ModuleId::insertEffect (3, ModuleType::Crusher), -1 },
        { "insertEffect (1, Reverb)", ModuleId::insertEffect (1, ModuleType::Reverb), -1 },
        { "masterEffect (1, MouthFilter)", ModuleId::masterEffect (1, ModuleType::MouthFilter), -1 },
        { "masterEffect (4, Phaser)", ModuleId::masterEffect (4, ModuleType::Phaser), -1 },
        { "stereoMixer (3)", ModuleId::stereoMixer (3), -1 },
    };

    // Every case runs even after a failure, and each mismatch reports its own label.
    for (const auto& c : cases)
        EXPECT_EQ (c.id, c.expected) << c.name;
}

// ---------------------------------------------------- parameters by name

struct NamedParameter
{
    // Value of the ModuleType constant.
    int moduleType;
    // Type name as text, for messages.
    const char* type;
    // Value of the type's parameter constant.
    int indexInModule;
    // The constant's own spelling, compared with the stored name.
    const char* name;
};

// Stringizes both arguments and pastes the type onto Parameter to reach the constant's namespace.
// For example, N (Vca, Level) becomes { ModuleType::Vca, "Vca", VcaParameter::Level, "Level" }. A
// misspelled argument fails to compile, so the list cannot name a constant that does not exist.
#define N(type, name) NamedParameter { ModuleType::type, #type, type##Parameter::name, #name }

// Every constant of ModuleParameters.h, with the text of its own name.
const NamedParameter namedParameters[] = {
        N (KeyboardFollow, Glide1_Time), N (KeyboardFollow, Glide2_Time), N (KeyboardFollow, Glide1_X1),
        N (KeyboardFollow, Glide1_Y1), N (KeyboardFollow, Glide1_X2), N (KeyboardFollow, Glide1_Y2),
        N (KeyboardFollow, Glide1_X3), N (KeyboardFollow, Glide1_Y3), N (KeyboardFollow, Glide1_X4),
        N (KeyboardFollow, Glide1_Y4), N (KeyboardFollow, Glide1_X5), N (KeyboardFollow, Glide1_Y5),
        N (KeyboardFollow, Glide2_X1), N (KeyboardFollow, Glide2_Y1), N (KeyboardFollow, Glide2_X2),
        N (KeyboardFollow, Glide2_Y2), N (KeyboardFollow, Glide2_X3), N (KeyboardFollow, Glide2_Y3),
        N (KeyboardFollow, Glide2_X4), N (KeyboardFollow, Glide2_Y4), N (KeyboardFollow, Glide2_X5),
        N (KeyboardFollow, Glide2_Y5), N (KeyboardFollow, PitchWheelAmount),
        N (Mixer, Ch1Level), N (Mixer, Ch2Level), N (Mixer, Ch3Level), N (Mixer, Ch4Level), N (Mixer, Ch5Level),
        N (Mixer, Ch6Level),
        N (Arpeggiator, Pattern), N (Arpeggiator, Rate), N (Arpeggiator, Sync), N (Arpeggiator, Center),
        N (Arpeggiator, NoteLength), N (Arpeggiator, Shift), N (Arpeggiator, Swing), N (Arpeggiator, PushDrag),
        N (Arpeggiator, Enabled), N (Arpeggiator, Mode), N (Arpeggiator, Hold),
        N (AdsrEnvelope, Attack), N (AdsrEnvelope, Decay), N (AdsrEnvelope, Sustain), N (AdsrEnvelope, Release),
        N (AdsrEnvelope, Snap),
        N (WavetableOscillator, WaveTableIndex1), N (WavetableOscillator, WaveTableIndex2),
        N (WavetableOscillator, TableFader), N (WavetableOscillator, CoarseTune), N (WavetableOscillator, FineTune),
        N (WavetableOscillator, SubOn), N (WavetableOscillator, SyncOn),
        N (AnalogOscillator, WaveType), N (AnalogOscillator, CoarseTune), N (AnalogOscillator, FineTune),
        N (AnalogOscillator, SubOn), N (AnalogOscillator, PulseWidth), N (AnalogOscillator, SyncOn),
        N (Noise, NoiseType), N (Noise, FilterType), N (Noise, FilterFreq), N (Noise, FilterRes),
        N (Feedback, FeedbackTune), N (Feedback, FeedbackLevel),
        N (MouthFilter, InputMix), N (MouthFilter, Shape1), N (MouthFilter, Shape2), N (MouthFilter, Shape3),
        N (MouthFilter, ShapeFader), N (MouthFilter, OutVol),
        N (FuzzDistortion, InputMix), N (FuzzDistortion, Amount), N (FuzzDistortion, Tone),
        N (FuzzDistortion, OutVol),
        N (OverDrive, InputMix), N (OverDrive, Amount), N (OverDrive, Tone), N (OverDrive, OutVol),
        N (ParamEq, InputMix), N (ParamEq, Band1Freq), N (ParamEq, Band1Q), N (ParamEq, Band1Level),
        N (ParamEq, Band2Freq), N (ParamEq, Band2Q), N (ParamEq, Band2Level), N (ParamEq, OutputVol),
        N (PhaserFilter, InputMix), N (PhaserFilter, PhaserFreq), N (PhaserFilter, Res),
        N (PhaserFilter, NumNotches), N (PhaserFilter, OutVol),
        N (Crusher, InputMix), N (Crusher, BitCrush), N (Crusher, RateCrush), N (Crusher, OutVol),
        N (RingMod, InputMix), N (RingMod, SineFreq), N (RingMod, Amount), N (RingMod, OutVol),
        N (ShelvingEq, InputMix), N (ShelvingEq, LowFreq), N (ShelvingEq, LowLevel), N (ShelvingEq, HighFreq),
        N (ShelvingEq, HighLevel), N (ShelvingEq, OutputVol),
        N (SingleFilter, Freq), N (SingleFilter, Res), N (SingleFilter, FilterType),
        N (DualFilter, Filter1Freq), N (DualFilter, Filter1Res), N (DualFilter, Filter1Type),
        N (DualFilter, Filter2Freq), N (DualFilter, Filter2Res), N (DualFilter, Filter2Type),
        N (DualFilter, SerialParallel),
        N (Vca, Level),
        N (Sequencer, LoopStart), N (Sequencer, LoopEnd), N (Sequencer, Randomize), N (Sequencer, OutputSmooth),
        N (Sequencer, StepLevel1), N (Sequencer, StepLevel2), N (Sequencer, StepLevel3), N (Sequencer, StepLevel4),
        N (Sequencer, StepLevel5), N (Sequencer, StepLevel6), N (Sequencer, StepLevel7), N (Sequencer, StepLevel8),
        N (Sequencer, StepLevel9), N (Sequencer, StepLevel10), N (Sequencer, StepLevel11),
        N (Sequencer, StepLevel12), N (Sequencer, StepLevel13), N (Sequencer, StepLevel14),
        N (Sequencer, StepLevel15), N (Sequencer, StepLevel16), N (Sequencer, NewNoteRestart),
        N (Sequencer, HostSync), N (Sequencer, Rate), N (Sequencer, Note), N (Sequencer, LoopDirection),
        N (WavetableLfo, Rate1), N (WavetableLfo, Rate2), N (WavetableLfo, Level), N (WavetableLfo, Phase1),
        N (WavetableLfo, Phase2), N (WavetableLfo, WaveType1), N (WavetableLfo, WaveType2),
        N (WavetableLfo, FadeInTime), N (WavetableLfo, DelayStartTime), N (WavetableLfo, WaveMix),
        N (WavetableLfo, Retrigg), N (WavetableLfo, HostSync),
        N (Phaser, InputMix), N (Phaser, LfoShape), N (Phaser, Amount), N (Phaser, SweepStart),
        N (Phaser, Resonance), N (Phaser, Rate), N (Phaser, NumStages), N (Phaser, HostSync), N (Phaser, OutputVol),
        N (Reverb, InputMix), N (Reverb, Predelay), N (Reverb, Diffuse), N (Reverb, Size), N (Reverb, LowCut),
        N (Reverb, HighCut), N (Reverb, OutputVol), N (Reverb, InputLowCut), N (Reverb, InputHighCut),
        N (Echo, InputMix), N (Echo, LowCut), N (Echo, HighCut), N (Echo, EchoTime), N (Echo, Feedback),
        N (Echo, HostSync), N (Echo, OutputVol),
        N (DoubleEcho, InputMix), N (DoubleEcho, Time1), N (DoubleEcho, Time2), N (DoubleEcho, Feedback),
        N (DoubleEcho, LowCut), N (DoubleEcho, HighCut), N (DoubleEcho, HostSync), N (DoubleEcho, OutputVol),
        N (PingPongEcho, InputMix), N (PingPongEcho, PongTime), N (PingPongEcho, Ping_Time),
        N (PingPongEcho, Feedback), N (PingPongEcho, LowCut), N (PingPongEcho, HighCut), N (PingPongEcho, HostSync),
        N (PingPongEcho, OutputVol),
        N (Chorus, InputMix), N (Chorus, Rate), N (Chorus, Depth), N (Chorus, ModShape), N (Chorus, HostSync),
        N (Chorus, Feedback), N (Chorus, DelayTime), N (Chorus, Spread), N (Chorus, OutputVol),
        N (SynthesizerModule, VoicePolyphony), N (SynthesizerModule, UnisonOn),
        N (SynthesizerModule, NumUnisonVoices), N (SynthesizerModule, GlobalDetune),
        N (SynthesizerModule, MonoModeLegato), N (SynthesizerModule, NoteStealingAlgo),
        N (SynthesizerModule, PresetBpm), N (SynthesizerModule, ExternHostSync), N (SynthesizerModule, MasterTune),
        N (SynthesizerModule, MasterVolume), N (SynthesizerModule, EconMode), N (SynthesizerModule, TimelineSync),
        N (GlobalConfigurationSaved, MidiReceiveChannel), N (GlobalConfigurationSaved, MasterTune),
        N (GlobalConfigurationSaved, OSCReceivePort), N (GlobalConfigurationSaved, OSCOn),
        N (GlobalConfigurationSaved, AppleRemoteOn),
        N (GlobalConfigurationUnSaved, TestTone440On),
        N (Panner, InputMix), N (Panner, Pan), N (Panner, OutputVol),
        N (VPSOscillator, Vertical), N (VPSOscillator, Horizontal), N (VPSOscillator, CoarseTune),
        N (VPSOscillator, FineTune),
        N (BucketDelay, InputMix), N (BucketDelay, DelayTime), N (BucketDelay, Feedback), N (BucketDelay, HostSync),
        N (BucketDelay, OutputVol),
        N (TubeDistortion, InputMix), N (TubeDistortion, Drive), N (TubeDistortion, Crunch),
        N (TubeDistortion, LowCut), N (TubeDistortion, HighCut), N (TubeDistortion, OutputVol),
};

#undef N

// A constant names the parameter its own name says, and every parameter of
// every type has exactly one constant.
TEST (ParameterNames, EachConstantIsThePositionOfItsStoredName)
{
    // Positions seen for each type, used both to find repeats and to count coverage.
    std::map<int, std::set<int>> indexesByType;

    for (const auto& p : namedParameters)
    {
        // The stored name must match the constant's spelling exactly, underscores included, as in
        // PingPongEcho's Ping_Time.
        EXPECT_STREQ (getModuleParameterNameText (p.moduleType, p.indexInModule), p.name) << p.type;
        // insert() returns false in second when the position is already in the set, so two
        // constants of one type with the same value fail here.
        EXPECT_TRUE (indexesByType[p.moduleType].insert (p.indexInModule).second) << p.type << "::" << p.name;
    }

    // Positions are unique within each type and each one found a stored name, so a count equal to
    // the type's parameter count means every parameter has a constant. operator[] creates an empty
    // set for a type with no constants, which then passes only if that type has no parameters.
    for (int type = 0; type < ModuleType::count; ++type)
        EXPECT_EQ ((int) indexesByType[type].size(), getModuleParameterCount (type)) << ModuleTypeNames[type];
}

struct RowCase
{
    // Label printed on failure.
    const char* what;
    // Module id taken from a ModuleId name or helper.
    int moduleId;
    // Parameter position within that module's type.
    int indexInModule;
    // Expected global row, or -1.
    int expected;
};

// Rows named by module id and parameter name land where the parameter table has them.
TEST (ParameterNames, RowsByModuleAndNameMatchTheTable)
{
    namespace kf = KeyboardFollowParameter;
    // A module's rows are not one contiguous block. The note keyboard follow has Glide1_Time at
    // row 0 and PitchWheelAmount at 2, yet Glide1_X1 at 575, while the program keyboard follow has
    // Glide1_X1 at 596. Sequencer 2 has StepLevel1 at 284 but Note at 620. Reverb Predelay is row
    // 382 in master slot 1 and 446 in slot 2, as the compile-time check below states, so the two
    // are 64 rows apart.
    const RowCase cases[] = {
        { "note Glide1_Time", ModuleId::noteKeyboardFollow, kf::Glide1_Time, 0 },
        { "note PitchWheelAmount", ModuleId::noteKeyboardFollow, kf::PitchWheelAmount, 2 },
        { "note Glide1_X1", ModuleId::noteKeyboardFollow, kf::Glide1_X1, 575 },
        { "program Glide1_X1", ModuleId::programKeyboardFollow, kf::Glide1_X1, 596 },
        { "envelope 2 Attack", ModuleId::envelope (2), AdsrEnvelopeParameter::Attack, 8 },
        { "analog 2 PulseWidth", ModuleId::analogOscillator (2), AnalogOscillatorParameter::PulseWidth, 66 },
        { "mixer Ch1Level", ModuleId::mixer, MixerParameter::Ch1Level, 96 },
        { "ParamEq 2 Band2Q", ModuleId::insertEffect (2, ModuleType::ParamEq), ParamEqParameter::Band2Q, 171 },
        { "DualFilter SerialParallel", ModuleId::dualFilter, DualFilterParameter::SerialParallel, 595 },
        { "lfo 1 Rate1", ModuleId::lfo (1), WavetableLfoParameter::Rate1, 199 },
        { "sequencer 2 StepLevel1", ModuleId::sequencer (2), SequencerParameter::StepLevel1, 284 },
        { "sequencer 2 Note", ModuleId::sequencer (2), SequencerParameter::Note, 620 },
        { "noise NoiseType", ModuleId::noise, NoiseParameter::NoiseType, 631 },
        { "reverb 1 Predelay", ModuleId::masterEffect (1, ModuleType::Reverb), ReverbParameter::Predelay, 382 },
        { "ping-pong 1 Ping_Time", ModuleId::masterEffect (1, ModuleType::PingPongEcho),
          PingPongEchoParameter::Ping_Time, 407 },
        { "tube 3 OutputVol", ModuleId::masterEffect (3, ModuleType::TubeDistortion),
          TubeDistortionParameter::OutputVol, 563 },
        { "synthesizer MasterVolume", ModuleId::synthesizer, SynthesizerModuleParameter::MasterVolume, 566 },
        { "arpeggiator Enabled", ModuleId::arpeggiator, ArpeggiatorParameter::Enabled, 642 },
        { "test tone", ModuleId::unsavedConfiguration, GlobalConfigurationUnSavedParameter::TestTone440On, 649 },
        // a parameter of another type's list names nothing in this module
        { "vca Band2Q", ModuleId::vca, ParamEqParameter::Band2Q, -1 },
    };

    // getParameterIndex takes a module id, not a type, so two modules of one type, such as the two
    // keyboard follows, give different rows for the same parameter.
    for (const auto& c : cases)
        EXPECT_EQ (getParameterIndex (c.moduleId, c.indexInModule), c.expected) << c.what;
}

// The layout is usable while compiling, so constants can be named by it.
static_assert (getParameterIndex (ModuleId::masterEffect (2, ModuleType::Reverb), ReverbParameter::Predelay) == 446);
} // namespace
} // namespace named_ids_test
