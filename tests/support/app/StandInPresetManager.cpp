/*
 * Stands in for the preset library. It holds no presets, and every preset load, every state read
 * and the blank UID put the synthesizer into one fixed blank sound. That sound comes from three
 * tables: parameter values (0.5 unless a row says otherwise), slots with their module alternatives
 * and on state, and default connections. applyBlankSound applies the tables in that order while
 * host notification is suppressed, and counts each application in numApplied. A written state
 * holds only an info element that names the blank preset, so any restore ends in the blank sound
 * again. The object registers with the MIDI processor's broadcaster for its lifetime and ignores
 * what it is sent.
 */
#include "tests/support/app/StandInPresetManager.h"

#include "app/OrvaneAudioProcessor.h"
#include "app/ZEKAudioProcessorInterface.h"
#include "engine/Arpeggiator.h"
#include "engine/MidiMessageProcessorInterface.h"
#include "engine/OrvaneSynthesizer.h"
#include "framework/ModuleNames.h"
#include "framework/ParameterLayout.h"
#include "framework/ParameterManagerBaseInterface.h"
#include "framework/ZEKMessageBroadcaster.h"

namespace
{
using PT = int;

// One row of the blank sound: the parameter `name` of instances
// first..last of a module type in a program type.
struct BlankValue
{
    PT programType;
    int moduleType;
    // An inclusive range of instance numbers: first 1 and last 4 cover instances 1, 2, 3 and 4.
    int first, last;
    const char* name;
    // Passed to setParameterNormalised as given; the PresetBpm row shows it need not lie in 0..1.
    float value;
};

// Program types, shortened for the rows below.
constexpr int V = ProgramType::Voice;
constexpr int P = ProgramType::ProgramVoice;
constexpr int E = ProgramType::ProgramEffect;
constexpr int S = ProgramType::Synthesizer;

namespace MT = ModuleType;

// The values of the blank preset that are not 0.5. Rows for the same
// parameter later in the list replace earlier ones.
const BlankValue blankValueRows[] = {
    // Keyboard follow: straight glide curves, no glide time.
    { V, MT::KeyboardFollow, 1, 1, "Glide1_Time", 0.0f },
    { V, MT::KeyboardFollow, 1, 1, "Glide2_Time", 0.0f },
    { V, MT::KeyboardFollow, 1, 1, "Glide1_X1", 0.0f },
    { V, MT::KeyboardFollow, 1, 1, "Glide1_X2", 32.0f / 127.0f },
    { V, MT::KeyboardFollow, 1, 1, "Glide1_X3", 64.0f / 127.0f },
    { V, MT::KeyboardFollow, 1, 1, "Glide1_X4", 96.0f / 127.0f },
    { V, MT::KeyboardFollow, 1, 1, "Glide1_X5", 1.0f },
    { V, MT::KeyboardFollow, 1, 1, "Glide1_Y1", 0.0f },
    { V, MT::KeyboardFollow, 1, 1, "Glide1_Y2", 32.0f / 127.0f },
    { V, MT::KeyboardFollow, 1, 1, "Glide1_Y3", 64.0f / 127.0f },
    { V, MT::KeyboardFollow, 1, 1, "Glide1_Y4", 96.0f / 127.0f },
    { V, MT::KeyboardFollow, 1, 1, "Glide1_Y5", 1.0f },
    { V, MT::KeyboardFollow, 1, 1, "Glide2_X1", 0.0f },
    { V, MT::KeyboardFollow, 1, 1, "Glide2_X2", 32.0f / 127.0f },
    { V, MT::KeyboardFollow, 1, 1, "Glide2_X3", 64.0f / 127.0f },
    { V, MT::KeyboardFollow, 1, 1, "Glide2_X4", 96.0f / 127.0f },
    { V, MT::KeyboardFollow, 1, 1, "Glide2_X5", 1.0f },
    { V, MT::KeyboardFollow, 1, 1, "PitchWheelAmount", 1.0f },

    { P, MT::KeyboardFollow, 1, 1, "Glide1_Time", 0.0f },
    { P, MT::KeyboardFollow, 1, 1, "Glide2_Time", 0.0f },
    { P, MT::KeyboardFollow, 1, 1, "Glide1_X1", 0.0f },
    { P, MT::KeyboardFollow, 1, 1, "Glide1_X2", 0.0f },
    { P, MT::KeyboardFollow, 1, 1, "Glide1_X3", 64.0f / 127.0f },
    { P, MT::KeyboardFollow, 1, 1, "Glide1_X4", 96.0f / 127.0f },
    { P, MT::KeyboardFollow, 1, 1, "Glide1_X5", 1.0f },
    { P, MT::KeyboardFollow, 1, 1, "Glide1_Y1", 0.0f },
    { P, MT::KeyboardFollow, 1, 1, "Glide1_Y2", 32.0f / 127.0f },
    { P, MT::KeyboardFollow, 1, 1, "Glide1_Y3", 64.0f / 127.0f },
    { P, MT::KeyboardFollow, 1, 1, "Glide1_Y4", 96.0f / 127.0f },
    { P, MT::KeyboardFollow, 1, 1, "Glide1_Y5", 1.0f },
    { P, MT::KeyboardFollow, 1, 1, "Glide2_X1", 0.0f },
    { P, MT::KeyboardFollow, 1, 1, "Glide2_X2", 32.0f / 127.0f },
    { P, MT::KeyboardFollow, 1, 1, "Glide2_X3", 64.0f / 127.0f },
    { P, MT::KeyboardFollow, 1, 1, "Glide2_X4", 96.0f / 127.0f },
    { P, MT::KeyboardFollow, 1, 1, "Glide2_X5", 1.0f },
    { P, MT::KeyboardFollow, 1, 1, "PitchWheelAmount", 0.0f },

    // Envelopes.
    { V, MT::AdsrEnvelope, 1, 1, "Attack", 0.0f },
    { V, MT::AdsrEnvelope, 1, 1, "Decay", 0.6f },
    { V, MT::AdsrEnvelope, 1, 1, "Sustain", 0.803f },
    { V, MT::AdsrEnvelope, 1, 1, "Release", 0.343f },
    { V, MT::AdsrEnvelope, 2, 2, "Release", 0.284f },
    { V, MT::AdsrEnvelope, 3, 3, "Release", 0.269f },
    { V, MT::AdsrEnvelope, 4, 4, "Release", 0.239f },
    { V, MT::AdsrEnvelope, 5, 5, "Release", 0.149f },

    // Oscillators.
    { V, MT::WavetableOscillator, 1, 4, "WaveTableIndex1", 0.0f },
    { V, MT::WavetableOscillator, 4, 4, "WaveTableIndex1", 0.0001221f },
    { V, MT::WavetableOscillator, 1, 4, "WaveTableIndex2", 0.0001221f },
    { V, MT::WavetableOscillator, 1, 4, "SubOn", 0.0f },
    { V, MT::WavetableOscillator, 1, 4, "SyncOn", 0.0f },
    { V, MT::WavetableOscillator, 3, 4, "TableFader", 1.0f },
    { V, MT::AnalogOscillator, 1, 1, "WaveType", 1.0f / 3.0f },
    { V, MT::AnalogOscillator, 2, 4, "WaveType", 0.0f },
    { V, MT::AnalogOscillator, 1, 4, "SubOn", 0.0f },
    { V, MT::AnalogOscillator, 1, 4, "SyncOn", 0.0f },

    // Inserts.
    { V, MT::MouthFilter, 1, 1, "Shape1", 0.0f },
    { V, MT::MouthFilter, 1, 1, "Shape2", 0.25f },
    { V, MT::MouthFilter, 2, 2, "Shape1", 1.0f },
    { V, MT::MouthFilter, 2, 2, "Shape2", 1.0f },
    { V, MT::MouthFilter, 2, 2, "Shape3", 1.0f },
    { V, MT::ParamEq, 1, 2, "Band1Freq", 0.25f },
    { V, MT::ParamEq, 1, 2, "Band2Freq", 0.75f },
    { V, MT::ShelvingEq, 1, 1, "LowFreq", 0.0f },
    { V, MT::ShelvingEq, 1, 1, "LowLevel", 0.48f },
    { V, MT::ShelvingEq, 1, 1, "HighFreq", 0.4073f },
    { V, MT::ShelvingEq, 2, 2, "LowFreq", 0.02045f },
    { V, MT::ShelvingEq, 2, 2, "HighFreq", 0.432f },
    { V, MT::ShelvingEq, 2, 2, "HighLevel", 0.46f },
    { V, MT::PhaserFilter, 1, 2, "Res", 0.1f },
    { V, MT::PhaserFilter, 1, 2, "NumNotches", 1.0f },
    { V, MT::Crusher, 1, 2, "BitCrush", 0.0f },
    { V, MT::Crusher, 1, 2, "RateCrush", 0.0f },
    { V, MT::RingMod, 1, 2, "SineFreq", 0.0f },

    // Filters, feedback.
    { V, MT::SingleFilter, 1, 1, "Freq", 1.0f },
    { V, MT::SingleFilter, 1, 1, "Res", 0.0f },
    { V, MT::SingleFilter, 1, 1, "FilterType", 0.0f },
    { V, MT::DualFilter, 1, 1, "Filter1Type", 0.0f },
    { V, MT::DualFilter, 1, 1, "Filter2Type", 0.0f },
    { V, MT::DualFilter, 1, 1, "SerialParallel", 0.0f },
    { V, MT::Feedback, 1, 1, "FeedbackLevel", 0.0f },

    // LFOs.
    { P, MT::WavetableLfo, 1, 1, "Rate1", 0.47f },
    { P, MT::WavetableLfo, 3, 4, "Rate1", 0.49f },
    { P, MT::WavetableLfo, 5, 5, "Rate1", 0.42f },
    { P, MT::WavetableLfo, 1, 5, "Rate2", 1.0f },
    { P, MT::WavetableLfo, 1, 5, "Phase1", 0.0f },
    { P, MT::WavetableLfo, 1, 5, "Phase2", 0.0f },
    { P, MT::WavetableLfo, 1, 5, "WaveType1", 9.0f / 8191.0f },
    { P, MT::WavetableLfo, 1, 5, "WaveType2", 5.0f / 8191.0f },
    { P, MT::WavetableLfo, 1, 5, "FadeInTime", 0.0f },
    { P, MT::WavetableLfo, 1, 5, "DelayStartTime", 0.0f },
    { P, MT::WavetableLfo, 1, 5, "WaveMix", 1.0f },
    { P, MT::WavetableLfo, 1, 5, "Retrigg", 0.0f },
    { P, MT::WavetableLfo, 1, 5, "HostSync", 0.0f },

    // Sequencers.
    { P, MT::Sequencer, 1, 5, "LoopStart", 0.0f },
    { P, MT::Sequencer, 1, 5, "LoopEnd", 1.0f },
    { P, MT::Sequencer, 1, 5, "Randomize", 0.0f },
    { P, MT::Sequencer, 1, 5, "OutputSmooth", 0.0f },
    { P, MT::Sequencer, 1, 5, "NewNoteRestart", 0.0f },
    { P, MT::Sequencer, 1, 5, "HostSync", 0.0f },
    { P, MT::Sequencer, 1, 5, "Note", 0.0f },
    { P, MT::Sequencer, 1, 5, "LoopDirection", 0.0f },
    { P, MT::Sequencer, 1, 1, "Rate", 0.49f },
    { P, MT::Sequencer, 2, 4, "Rate", 0.48f },
    { P, MT::Sequencer, 5, 5, "Rate", 0.49f },
    { P, MT::Sequencer, 4, 4, "StepLevel1", 0.515f },
    { P, MT::Sequencer, 4, 4, "StepLevel2", 0.515f },
    { P, MT::Sequencer, 4, 4, "StepLevel3", 0.515f },
    { P, MT::Sequencer, 4, 4, "StepLevel4", 0.515f },
    { P, MT::Sequencer, 4, 4, "StepLevel5", 0.485f },
    { P, MT::Sequencer, 4, 4, "StepLevel6", 0.485f },
    { P, MT::Sequencer, 4, 4, "StepLevel14", 0.485f },
    { P, MT::Sequencer, 4, 4, "StepLevel15", 0.485f },
    { P, MT::Sequencer, 4, 4, "StepLevel16", 0.485f },
    { P, MT::Sequencer, 5, 5, "StepLevel11", 0.515f },
    { P, MT::Sequencer, 5, 5, "StepLevel12", 0.515f },
    { P, MT::Sequencer, 5, 5, "StepLevel13", 0.515f },
    { P, MT::Sequencer, 5, 5, "StepLevel14", 0.515f },
    { P, MT::Sequencer, 5, 5, "StepLevel15", 0.515f },
    { P, MT::Sequencer, 5, 5, "StepLevel16", 0.515f },

    // Noise.
    { P, MT::Noise, 1, 1, "NoiseType", 0.0f },
    { P, MT::Noise, 1, 1, "FilterType", 0.0f },
    { P, MT::Noise, 1, 1, "FilterFreq", 0.0f },
    { P, MT::Noise, 1, 1, "FilterRes", 0.1f },

    // Master effects.
    { E, MT::Phaser, 1, 3, "LfoShape", 0.0f },
    { E, MT::Phaser, 1, 3, "Resonance", 0.0f },
    { E, MT::Phaser, 1, 3, "NumStages", 0.4f },
    { E, MT::Phaser, 1, 3, "HostSync", 0.0f },
    { E, MT::Phaser, 1, 1, "SweepStart", 0.49f },
    { E, MT::Phaser, 3, 3, "SweepStart", 0.48f },
    { E, MT::Phaser, 1, 1, "Rate", 0.51f },
    { E, MT::Phaser, 2, 3, "Rate", 0.49f },
    { E, MT::Reverb, 1, 3, "Predelay", 0.0f },
    { E, MT::Reverb, 1, 3, "Diffuse", 0.0f },
    { E, MT::Reverb, 1, 3, "HighCut", 1.0f },
    { E, MT::Reverb, 1, 3, "InputLowCut", 0.0f },
    { E, MT::Reverb, 1, 3, "InputHighCut", 1.0f },
    { E, MT::Reverb, 1, 2, "LowCut", 0.0f },
    { E, MT::Reverb, 3, 3, "LowCut", 0.03f },
    { E, MT::Reverb, 3, 3, "Size", 0.49f },
    { E, MT::Reverb, 3, 3, "OutputVol", 0.61f },
    { E, MT::Echo, 1, 3, "LowCut", 0.0f },
    { E, MT::Echo, 1, 3, "HighCut", 1.0f },
    { E, MT::Echo, 1, 3, "HostSync", 0.0f },
    { E, MT::PingPongEcho, 1, 3, "LowCut", 0.0f },
    { E, MT::PingPongEcho, 1, 3, "HighCut", 1.0f },
    { E, MT::PingPongEcho, 1, 3, "HostSync", 0.0f },
    { E, MT::DoubleEcho, 1, 3, "LowCut", 0.0f },
    { E, MT::DoubleEcho, 1, 3, "HighCut", 1.0f },
    { E, MT::DoubleEcho, 1, 3, "HostSync", 0.0f },
    { E, MT::DoubleEcho, 1, 1, "Time1", 0.22f },
    { E, MT::DoubleEcho, 1, 1, "Feedback", 0.47f },
    { E, MT::Chorus, 1, 3, "HostSync", 0.0f },
    { E, MT::Chorus, 1, 3, "Feedback", 0.0f },
    { E, MT::Chorus, 1, 3, "DelayTime", 0.0f },
    { E, MT::Chorus, 1, 3, "Spread", 0.0f },
    { E, MT::BucketDelay, 1, 3, "DelayTime", 1.0f },
    { E, MT::BucketDelay, 1, 3, "HostSync", 0.0f },
    { E, MT::BucketDelay, 1, 1, "InputMix", 0.42f },
    { E, MT::BucketDelay, 1, 1, "Feedback", 0.96f },
    { E, MT::BucketDelay, 1, 2, "OutputVol", 0.49f },
    { E, MT::BucketDelay, 2, 3, "Feedback", 0.0f },
    { E, MT::TubeDistortion, 1, 3, "LowCut", 0.49f },
    { E, MT::TubeDistortion, 1, 1, "InputMix", 0.51f },
    { E, MT::TubeDistortion, 1, 1, "Crunch", 0.66f },
    { E, MT::TubeDistortion, 1, 1, "HighCut", 0.7f },
    { E, MT::TubeDistortion, 2, 2, "InputMix", 0.49f },
    { E, MT::TubeDistortion, 2, 2, "HighCut", 0.71f },
    { E, MT::TubeDistortion, 3, 3, "HighCut", 0.98f },

    // Global modules. The preset carries no "TimelineSync", which a preset
    // load then sets to 0.
    { S, MT::SynthesizerModule, 1, 1, "VoicePolyphony", 5.0f / 31.0f },
    { S, MT::SynthesizerModule, 1, 1, "UnisonOn", 0.0f },
    { S, MT::SynthesizerModule, 1, 1, "NumUnisonVoices", 0.0f },
    { S, MT::SynthesizerModule, 1, 1, "GlobalDetune", 0.0f },
    { S, MT::SynthesizerModule, 1, 1, "MonoModeLegato", 0.0f },
    { S, MT::SynthesizerModule, 1, 1, "NoteStealingAlgo", 0.0f },
    { S, MT::SynthesizerModule, 1, 1, "PresetBpm", 120.0f },
    { S, MT::SynthesizerModule, 1, 1, "ExternHostSync", 1.0f },
    { S, MT::SynthesizerModule, 1, 1, "EconMode", 0.0f },
    { S, MT::SynthesizerModule, 1, 1, "TimelineSync", 0.0f },
    { S, MT::Arpeggiator, 1, 1, "Pattern", 0.0f },
    { S, MT::Arpeggiator, 1, 1, "Sync", 0.0f },
    { S, MT::Arpeggiator, 1, 1, "Center", 0.0f },
    { S, MT::Arpeggiator, 1, 1, "NoteLength", 0.51f },
    { S, MT::Arpeggiator, 1, 1, "PushDrag", 0.0f },
    { S, MT::Arpeggiator, 1, 1, "Enabled", 0.0f },
    { S, MT::Arpeggiator, 1, 1, "Mode", 0.0f },
    { S, MT::Arpeggiator, 1, 1, "Hold", 0.0f },
    { S, MT::GlobalConfigurationSaved, 1, 1, "MidiReceiveChannel", 0.0f },
    { S, MT::GlobalConfigurationSaved, 1, 1, "MasterTune", 0.0f },
    { S, MT::GlobalConfigurationSaved, 1, 1, "OSCReceivePort", 0.0f },
    { S, MT::GlobalConfigurationSaved, 1, 1, "OSCOn", 0.0f },
    { S, MT::GlobalConfigurationSaved, 1, 1, "AppleRemoteOn", 0.0f },
};

// Starts every preset parameter at 0.5, then walks the rows in order and writes the value to each
// instance in a row's range, found through getGlobalParameterIndex. A later row for the same index
// overwrites an earlier one. For example, the first WaveTableIndex1 row sets instances 1 to 4 to
// 0, and the next one sets instance 4 to 0.0001221, so instance 4 ends at 0.0001221.
std::array<float, StandInPresetManager::numPresetParameters> makeBlankValues()
{
    std::array<float, StandInPresetManager::numPresetParameters> values;
    values.fill (0.5f);

    for (const auto& row : blankValueRows)
        for (int instance = row.first; instance <= row.last; ++instance)
        {
            const int index = getGlobalParameterIndex (row.programType, row.moduleType, instance, row.name);
            // An index outside the preset parameters stops a debug build here; a release build
            // skips that instance and keeps the 0.5.
            jassert (index >= 0 && index < StandInPresetManager::numPresetParameters);
            if (index >= 0 && index < StandInPresetManager::numPresetParameters)
                values[static_cast<std::size_t> (index)] = row.value;
        }

    return values;
}
} // namespace

//==============================================================================
const StandInPresetManager::Slot StandInPresetManager::blankSlots[numSlots] = {
    { "OSC1", 1, { 11, 7, 15, -1 }, -1, 2, true },
    { "OSC2", 2, { 12, 8, 16, -1 }, -1, 0, false },
    { "OSC3", 3, { 13, 9, 17, -1 }, -1, 0, false },
    { "OSC4", 4, { 14, 10, 18, -1 }, -1, 0, false },
    { "NOISE", 5, { 56, -1 }, -1, 0, false },
    { "FEEDBACK", 6, { 42, -1 }, -1, 0, false },
    { "INSERTFX1", 8, { 20, 21, 22, 23, 24, 25, 26, 27, -1 }, 28, 0, false },
    { "INSERTFX2", 9, { 32, 33, 34, 35, 36, 37, 38, 39, -1 }, 40, 1, false },
    { "FILTER", 10, { 29, 30, -1 }, 31, 0, true },
    { "MODULATION1", 11, { 2, 46, 51, -1 }, -1, 0, true },
    { "MODULATION2", 12, { 3, 47, 52, -1 }, -1, 0, false },
    { "MODULATION3", 13, { 4, 48, 53, -1 }, -1, 1, false },
    { "MODULATION4", 14, { 5, 49, 54, -1 }, -1, 1, false },
    { "MODULATION5", 15, { 6, 50, 55, -1 }, -1, 2, false },
    { "MASTERFX1", 17, { 59, 60, 61, 62, 63, 64, 65, 66, 67 }, 68, 0, false },
    { "MASTERFX2", 18, { 70, 71, 72, 73, 74, 75, 76, 77, 78 }, 79, 0, false },
    { "MASTERFX3", 19, { 81, 82, 83, 84, 85, 86, 87, 88, 89 }, 90, 0, false },
};

// Module numbers in these rows, as in the slot table, are turned into module identifiers only when
// the sound is applied; each row becomes one connection.
const StandInPresetManager::Connection StandInPresetManager::blankConnections[numConnections] = {
    { 2, 0, 41, 1 },    // AdsrEnvelope 1 -> Vca level
    { 1, 0, 15, 0 },    // KeyboardFollow -> VPSOscillator 1 pitch
    { 1, 0, 12, 0 },    // KeyboardFollow -> AnalogOscillator 2 pitch
    { 1, 0, 13, 0 },    // KeyboardFollow -> AnalogOscillator 3 pitch
    { 1, 0, 14, 0 },    // KeyboardFollow -> AnalogOscillator 4 pitch
    { 1, 0, 42, 0 },    // KeyboardFollow -> Feedback pitch
};

// Built once, on the first call; every later call returns the same array.
const std::array<float, StandInPresetManager::numPresetParameters>& StandInPresetManager::getBlankValues()
{
    static const auto values = makeBlankValues();
    return values;
}

//==============================================================================
StandInPresetManager::StandInPresetManager (ZEKAudioProcessorInterface& processorToUse)
    : processor (processorToUse)
{
    // Like the real library: on the MIDI processor's message-thread list.
    if (auto* midi = dynamic_cast<ZEKMessageBroadcaster*> (processor.getMidiMessageProcessor()))
        midi->addListener (this);
}

// Undoes the constructor's registration through the same cast, so a MIDI processor that is not a
// ZEKMessageBroadcaster was never added and is not removed.
StandInPresetManager::~StandInPresetManager()
{
    if (auto* midi = dynamic_cast<ZEKMessageBroadcaster*> (processor.getMidiMessageProcessor()))
        midi->removeListener (this);
}

void StandInPresetManager::install()
{
    OrvaneAudioProcessor::setPresetLibraryFactory ([] (ZEKAudioProcessorInterface& p) -> ZEKPresetManagerInterface* { return new StandInPresetManager (p); });
}

const juce::OwnedArray<ZEKPresetEntry>& StandInPresetManager::getPresets()
{
    // Never destroyed: the record type belongs to the real library and is
    // not known here.
    static auto* const none = new juce::OwnedArray<ZEKPresetEntry>();
    return *none;
}

int StandInPresetManager::loadPreset (int)
{
    // The library is empty: every index is outside it, which starts a new
    // blank preset.
    applyBlankSound();
    // The caller is told that nothing was loaded from the library, even though the blank sound is
    // now in place.
    return LoadResult::notLoadable;
}

// Filtering changes nothing: with no presets, every position behaves as it does in loadPreset.
int StandInPresetManager::loadFilteredPreset (int position)
{
    return loadPreset (position);
}

// Returns the position, within the slot's alternatives, of the module the blank sound chooses, or
// 0 for a slot number not in the table. For example, OSC1 (id 1) gives 2, its third alternative,
// module 15.
int StandInPresetManager::getSlotKind (int slot)
{
    for (const auto& s : blankSlots)
        if (s.id == slot)
            return s.chosen;
    return 0;
}

bool StandInPresetManager::getSlotState (int slot)
{
    // A slot in the table reports its on flag: in the blank sound only OSC1, FILTER and
    // MODULATION1 are on.
    for (const auto& s : blankSlots)
        if (s.id == slot)
            return s.on;

    // The mixer, keyboard follow, VCA and arpeggiator slots are always on.
    return slot == 7 || slot == 16 || slot == 20 || slot == 21;
}

// Any other UID is ignored and the current sound stays.
void StandInPresetManager::loadPresetByUid (const juce::String& uidText)
{
    if (uidText == blankUid)
        applyBlankSound();
}

// Messages from the broadcaster are received and ignored; 0 is returned for each.
long StandInPresetManager::handleZEKMessage (ZEKMessage*)
{
    return 0;
}

// Writes only the preset tag and an info element naming the blank preset, with no values, slots or
// connections, always sets unsaved to true and always reports success. readStateXml does not look
// at the element, so whatever was written, a restore gives the blank sound.
bool StandInPresetManager::writeStateXml (juce::XmlElement& element, bool& unsaved)
{
    element.setTagName ("Orvane_Preset");
    auto* info = element.createNewChildElement ("info");
    info->setAttribute ("name", "blank");
    info->setAttribute ("UID", blankUid);
    info->setAttribute ("version", "2.0");
    info->setAttribute ("Author", juce::String());
    info->setAttribute ("Note", juce::String());
    unsaved = true;
    return true;
}

// Neither the element nor the flag is used: any stored state restores the blank sound.
void StandInPresetManager::readStateXml (const juce::XmlElement&, bool)
{
    applyBlankSound();
}

// Puts the blank sound in place: values first, then which module of each slot is active, then the
// default connections, and only after that prepareVoices and the arpeggiator's enabledChanged, so
// both see the finished sound. Without an OrvaneSynthesizer or a parameter manager, nothing
// changes.
void StandInPresetManager::applyBlankSound()
{
    auto* synthesizer = dynamic_cast<OrvaneSynthesizer*> (processor.getSynthesizer());
    auto* parameters = processor.getParameterManager();
    if (synthesizer == nullptr || parameters == nullptr)
        return;

    auto* arpeggiator = synthesizer->getArpeggiator();
    // Turns a module number from the tables into the synthesizer's module identifier; every slot
    // row and every connection row goes through it.
    const auto identifier = [synthesizer] (int moduleId) { return synthesizer->getModuleIdentifier (moduleId); };

    // Host notification stays off for every write below and is turned back on at the end; the
    // early return above leaves it as it was.
    processor.setSuppressHostNotification (true);

    // The arpeggiator is optional: without one, both its reset here and its enabledChanged below
    // are skipped.
    if (arpeggiator != nullptr)
        arpeggiator->reset (0);
    synthesizer->fadeOutput();
    // Every existing connection is removed, so afterwards only the blank connections remain,
    // whatever was connected before.
    synthesizer->clearConnections();

    const auto& values = getBlankValues();
    // Every preset parameter is written, not only those that differ from the current value, so no
    // value of the previous sound remains.
    for (int i = 0; i < numPresetParameters; ++i)
        parameters->setParameterNormalised (i, values[static_cast<std::size_t> (i)]);

    for (const auto& slot : blankSlots)
    {
        // A slot's alternatives end at the first negative entry or after nine. Only the chosen
        // alternative of an on slot is activated; every other alternative, and every alternative
        // of an off slot, is deactivated. For example, OSC1 activates module 15 and deactivates 11
        // and 7, while OSC2, which is off, deactivates 12, 8 and 16.
        for (int k = 0; k < 9 && slot.alternatives[k] >= 0; ++k)
            synthesizer->setModuleActive (identifier (slot.alternatives[k]), (slot.on && k == slot.chosen) ? 1 : 0);
        // A bypass module works the other way round: it is active when its slot is off. So FILTER,
        // which is on, deactivates 31, and INSERTFX1, which is off, activates 28.
        if (slot.bypass >= 0)
            synthesizer->setModuleActive (identifier (slot.bypass), slot.on ? 0 : 1);
    }

    for (const auto& c : blankConnections)
        synthesizer->addConnection (identifier (c.sourceModule), c.sourcePin,
                                    identifier (c.destinationModule), c.destinationPin, 0, 1.0f);

    // Voices are prepared after the slots and connections are set, so they are built from the
    // blank sound's active modules.
    synthesizer->prepareVoices();
    if (arpeggiator != nullptr)
        arpeggiator->enabledChanged();

    // The MIDI processor's mappings are replaced with an empty set, so no mapping made for the
    // previous sound remains.
    if (auto* midi = processor.getMidiMessageProcessor())
        midi->replaceMappings ({});

    processor.setSuppressHostNotification (false);
    // Counts each time the blank sound is put in place; the early return above is not counted.
    ++numApplied;
}
