/*
 * Turns parameter names into their zero-based positions in one module type's parameter name list,
 * at compile time. detail::inModule walks a type's list through getModuleParameterCount and
 * getModuleParameterNameText, compares each stored name with detail::sameText, and returns the
 * first position that matches. Each namespace below holds the constants of one ModuleType, and
 * each is an inline constexpr int, so the lookup runs while compiling and one shared definition
 * serves every translation unit that includes the header. A constant's value is the name's place
 * in the list, not its place in its namespace, so reordering the list renumbers these constants
 * without any edit here.
 */
#pragma once

#include "framework/ModuleIds.h"
#include "framework/ModuleParameterNames.h"
#include "framework/ParameterLayout.h"

// Names for the parameters of every module type, as indexes in module: a
// parameter index is getParameterIndex (module id, index in module), e.g.
// getParameterIndex (ModuleId::masterEffect (1, ModuleType::Reverb), ReverbParameter::Predelay).
//
// Each constant is found by its stored name in the type's parameter name list
// while compiling, so it cannot drift from the list: a name the list does not
// hold stops the build.

namespace detail
{
// Tests two NUL-terminated strings for exact equality in a form usable in constant evaluation,
// where std::strcmp is not. Both pointers must be non-null, since each is dereferenced before any
// check.
constexpr bool sameText (const char* a, const char* b) noexcept
{
    // Advances both pointers while a still has text and the two characters agree; the loop ends at
    // a's terminator or at the first differing character, whichever comes first.
    while (*a != 0 && *a == *b)
    {
        ++a;
        ++b;
    }
    // True only when both strings reach their terminators at the same step. For example, "Rate"
    // against "Rate1" stops after four characters with *a at 0 and *b at '1', giving false; with
    // the arguments swapped it stops at '1' against 0, also false, so a prefix never counts as a
    // match.
    return *a == *b;
}

// Never defined: reaching it while compiling a constant is an error.
int noParameterOfThisName();

// Returns the index k of the first stored name for moduleType equal to name, scanning k upward
// from 0; if the list held the same text twice, the lower index would win. Each constant pays one
// linear scan of its type's list, and that cost falls on the compiler, not on the running program.
constexpr int inModule (int moduleType, const char* name)
{
    // getModuleParameterCount and getModuleParameterNameText must themselves be usable in constant
    // evaluation for the constants below to compile. A count of zero skips the loop entirely and
    // goes straight to the failure call.
    for (int k = 0; k < getModuleParameterCount (moduleType); ++k)
        if (sameText (getModuleParameterNameText (moduleType, k), name))
            return k;
    // Reached only when no stored name matched. The callee is not constexpr, so evaluating this
    // call makes the enclosing constant initialisation ill-formed and the compiler reports the
    // offending constant; its int return type just lets the expression type-check. Since it is
    // never defined, a call outside constant evaluation would leave an unresolved symbol at link
    // time.
    return noParameterOfThisName();
}
} // namespace detail

namespace KeyboardFollowParameter
{
// Each name must match the list character for character, underscores and digits included, so
// Glide1_Time resolves only to a stored "Glide1_Time". The two time constants are declared first
// here, but their values are wherever the list places them.
inline constexpr int Glide1_Time = detail::inModule (ModuleType::KeyboardFollow, "Glide1_Time");
inline constexpr int Glide2_Time = detail::inModule (ModuleType::KeyboardFollow, "Glide2_Time");
// Five numbered X/Y pairs for Glide1 follow, each an independent lookup. Adding a sixth pair needs
// both a list entry and a line here; a line here without a matching list entry stops the build.
inline constexpr int Glide1_X1 = detail::inModule (ModuleType::KeyboardFollow, "Glide1_X1");
inline constexpr int Glide1_Y1 = detail::inModule (ModuleType::KeyboardFollow, "Glide1_Y1");
inline constexpr int Glide1_X2 = detail::inModule (ModuleType::KeyboardFollow, "Glide1_X2");
inline constexpr int Glide1_Y2 = detail::inModule (ModuleType::KeyboardFollow, "Glide1_Y2");
inline constexpr int Glide1_X3 = detail::inModule (ModuleType::KeyboardFollow, "Glide1_X3");
inline constexpr int Glide1_Y3 = detail::inModule (ModuleType::KeyboardFollow, "Glide1_Y3");
inline constexpr int Glide1_X4 = detail::inModule (ModuleType::KeyboardFollow, "Glide1_X4");
inline constexpr int Glide1_Y4 = detail::inModule (ModuleType::KeyboardFollow, "Glide1_Y4");
inline constexpr int Glide1_X5 = detail::inModule (ModuleType::KeyboardFollow, "Glide1_X5");
inline constexpr int Glide1_Y5 = detail::inModule (ModuleType::KeyboardFollow, "Glide1_Y5");
// The Glide2 pairs repeat the Glide1 pattern against the same module type; the digit after Glide
// keeps the names distinct, so no Glide2 constant can match a Glide1 entry.
inline constexpr int Glide2_X1 = detail::inModule (ModuleType::KeyboardFollow, "Glide2_X1");
inline constexpr int Glide2_Y1 = detail::inModule (ModuleType::KeyboardFollow, "Glide2_Y1");
inline constexpr int Glide2_X2 = detail::inModule (ModuleType::KeyboardFollow, "Glide2_X2");
inline constexpr int Glide2_Y2 = detail::inModule (ModuleType::KeyboardFollow, "Glide2_Y2");
inline constexpr int Glide2_X3 = detail::inModule (ModuleType::KeyboardFollow, "Glide2_X3");
inline constexpr int Glide2_Y3 = detail::inModule (ModuleType::KeyboardFollow, "Glide2_Y3");
inline constexpr int Glide2_X4 = detail::inModule (ModuleType::KeyboardFollow, "Glide2_X4");
inline constexpr int Glide2_Y4 = detail::inModule (ModuleType::KeyboardFollow, "Glide2_Y4");
inline constexpr int Glide2_X5 = detail::inModule (ModuleType::KeyboardFollow, "Glide2_X5");
inline constexpr int Glide2_Y5 = detail::inModule (ModuleType::KeyboardFollow, "Glide2_Y5");
inline constexpr int PitchWheelAmount = detail::inModule (ModuleType::KeyboardFollow, "PitchWheelAmount");
} // namespace KeyboardFollowParameter

namespace MixerParameter
{
// Six channel levels looked up one by one; their values need not be consecutive or start at 0,
// being whatever positions these names hold in the Mixer list.
inline constexpr int Ch1Level = detail::inModule (ModuleType::Mixer, "Ch1Level");
inline constexpr int Ch2Level = detail::inModule (ModuleType::Mixer, "Ch2Level");
inline constexpr int Ch3Level = detail::inModule (ModuleType::Mixer, "Ch3Level");
inline constexpr int Ch4Level = detail::inModule (ModuleType::Mixer, "Ch4Level");
inline constexpr int Ch5Level = detail::inModule (ModuleType::Mixer, "Ch5Level");
inline constexpr int Ch6Level = detail::inModule (ModuleType::Mixer, "Ch6Level");
} // namespace MixerParameter

namespace ArpeggiatorParameter
{
// Each constant is evaluated on its own, so one misspelled name fails only its own initialisation,
// yet that alone is enough to stop every build that includes this header.
inline constexpr int Pattern = detail::inModule (ModuleType::Arpeggiator, "Pattern");
inline constexpr int Rate = detail::inModule (ModuleType::Arpeggiator, "Rate");
inline constexpr int Sync = detail::inModule (ModuleType::Arpeggiator, "Sync");
inline constexpr int Center = detail::inModule (ModuleType::Arpeggiator, "Center");
inline constexpr int NoteLength = detail::inModule (ModuleType::Arpeggiator, "NoteLength");
inline constexpr int Shift = detail::inModule (ModuleType::Arpeggiator, "Shift");
inline constexpr int Swing = detail::inModule (ModuleType::Arpeggiator, "Swing");
inline constexpr int PushDrag = detail::inModule (ModuleType::Arpeggiator, "PushDrag");
inline constexpr int Enabled = detail::inModule (ModuleType::Arpeggiator, "Enabled");
inline constexpr int Mode = detail::inModule (ModuleType::Arpeggiator, "Mode");
inline constexpr int Hold = detail::inModule (ModuleType::Arpeggiator, "Hold");
} // namespace ArpeggiatorParameter

namespace AdsrEnvelopeParameter
{
// Snap comes last here, but like every constant its value comes from the AdsrEnvelope list order,
// not from this declaration order.
inline constexpr int Attack = detail::inModule (ModuleType::AdsrEnvelope, "Attack");
inline constexpr int Decay = detail::inModule (ModuleType::AdsrEnvelope, "Decay");
inline constexpr int Sustain = detail::inModule (ModuleType::AdsrEnvelope, "Sustain");
inline constexpr int Release = detail::inModule (ModuleType::AdsrEnvelope, "Release");
inline constexpr int Snap = detail::inModule (ModuleType::AdsrEnvelope, "Snap");
} // namespace AdsrEnvelopeParameter

namespace WavetableOscillatorParameter
{
// CoarseTune, FineTune, SubOn and SyncOn also appear in AnalogOscillatorParameter. The namespaces
// keep the identifiers apart, and each set is searched in its own type's list, so identical names
// may hold different indexes.
inline constexpr int WaveTableIndex1 = detail::inModule (ModuleType::WavetableOscillator, "WaveTableIndex1");
inline constexpr int WaveTableIndex2 = detail::inModule (ModuleType::WavetableOscillator, "WaveTableIndex2");
inline constexpr int TableFader = detail::inModule (ModuleType::WavetableOscillator, "TableFader");
inline constexpr int CoarseTune = detail::inModule (ModuleType::WavetableOscillator, "CoarseTune");
inline constexpr int FineTune = detail::inModule (ModuleType::WavetableOscillator, "FineTune");
inline constexpr int SubOn = detail::inModule (ModuleType::WavetableOscillator, "SubOn");
inline constexpr int SyncOn = detail::inModule (ModuleType::WavetableOscillator, "SyncOn");
} // namespace WavetableOscillatorParameter

namespace AnalogOscillatorParameter
{
// These lookups share text with the wavetable oscillator's constants but resolve against
// ModuleType::AnalogOscillator, so a value here says nothing about the value of the same name
// there.
inline constexpr int WaveType = detail::inModule (ModuleType::AnalogOscillator, "WaveType");
inline constexpr int CoarseTune = detail::inModule (ModuleType::AnalogOscillator, "CoarseTune");
inline constexpr int FineTune = detail::inModule (ModuleType::AnalogOscillator, "FineTune");
inline constexpr int SubOn = detail::inModule (ModuleType::AnalogOscillator, "SubOn");
inline constexpr int PulseWidth = detail::inModule (ModuleType::AnalogOscillator, "PulseWidth");
inline constexpr int SyncOn = detail::inModule (ModuleType::AnalogOscillator, "SyncOn");
} // namespace AnalogOscillatorParameter

namespace NoiseParameter
{
// FilterType here and FilterType in SingleFilterParameter are separate lookups in separate lists.
inline constexpr int NoiseType = detail::inModule (ModuleType::Noise, "NoiseType");
inline constexpr int FilterType = detail::inModule (ModuleType::Noise, "FilterType");
inline constexpr int FilterFreq = detail::inModule (ModuleType::Noise, "FilterFreq");
inline constexpr int FilterRes = detail::inModule (ModuleType::Noise, "FilterRes");
} // namespace NoiseParameter

namespace FeedbackParameter
{
// A two-entry set; both names must exist in the Feedback list or the header fails to compile
// wherever it is included.
inline constexpr int FeedbackTune = detail::inModule (ModuleType::Feedback, "FeedbackTune");
inline constexpr int FeedbackLevel = detail::inModule (ModuleType::Feedback, "FeedbackLevel");
} // namespace FeedbackParameter

namespace MouthFilterParameter
{
// InputMix and OutVol recur across many effect types below, each time looked up in that type's own
// list. Matching is exact, so "Shape1" never matches "ShapeFader": the comparison stops at '1'
// against 'F' and returns false.
inline constexpr int InputMix = detail::inModule (ModuleType::MouthFilter, "InputMix");
inline constexpr int Shape1 = detail::inModule (ModuleType::MouthFilter, "Shape1");
inline constexpr int Shape2 = detail::inModule (ModuleType::MouthFilter, "Shape2");
inline constexpr int Shape3 = detail::inModule (ModuleType::MouthFilter, "Shape3");
inline constexpr int ShapeFader = detail::inModule (ModuleType::MouthFilter, "ShapeFader");
inline constexpr int OutVol = detail::inModule (ModuleType::MouthFilter, "OutVol");
} // namespace MouthFilterParameter

namespace FuzzDistortionParameter
{
// FuzzDistortion and OverDrive use the same four names. Copying a line between these two blocks
// without changing the ModuleType argument would still compile and would quietly yield the other
// type's index.
inline constexpr int InputMix = detail::inModule (ModuleType::FuzzDistortion, "InputMix");
inline constexpr int Amount = detail::inModule (ModuleType::FuzzDistortion, "Amount");
inline constexpr int Tone = detail::inModule (ModuleType::FuzzDistortion, "Tone");
inline constexpr int OutVol = detail::inModule (ModuleType::FuzzDistortion, "OutVol");
} // namespace FuzzDistortionParameter

namespace OverDriveParameter
{
inline constexpr int InputMix = detail::inModule (ModuleType::OverDrive, "InputMix");
inline constexpr int Amount = detail::inModule (ModuleType::OverDrive, "Amount");
inline constexpr int Tone = detail::inModule (ModuleType::OverDrive, "Tone");
inline constexpr int OutVol = detail::inModule (ModuleType::OverDrive, "OutVol");
} // namespace OverDriveParameter

namespace ParamEqParameter
{
// Band1 and Band2 each carry Freq, Q and Level. This type spells its output level OutputVol while
// several others use OutVol, and the text must match this type's list exactly.
inline constexpr int InputMix = detail::inModule (ModuleType::ParamEq, "InputMix");
inline constexpr int Band1Freq = detail::inModule (ModuleType::ParamEq, "Band1Freq");
inline constexpr int Band1Q = detail::inModule (ModuleType::ParamEq, "Band1Q");
inline constexpr int Band1Level = detail::inModule (ModuleType::ParamEq, "Band1Level");
inline constexpr int Band2Freq = detail::inModule (ModuleType::ParamEq, "Band2Freq");
inline constexpr int Band2Q = detail::inModule (ModuleType::ParamEq, "Band2Q");
inline constexpr int Band2Level = detail::inModule (ModuleType::ParamEq, "Band2Level");
inline constexpr int OutputVol = detail::inModule (ModuleType::ParamEq, "OutputVol");
} // namespace ParamEqParameter

namespace PhaserFilterParameter
{
// A different type from PhaserParameter below, with its own list and its own spellings, such as
// Res here against Resonance there.
inline constexpr int InputMix = detail::inModule (ModuleType::PhaserFilter, "InputMix");
inline constexpr int PhaserFreq = detail::inModule (ModuleType::PhaserFilter, "PhaserFreq");
inline constexpr int Res = detail::inModule (ModuleType::PhaserFilter, "Res");
inline constexpr int NumNotches = detail::inModule (ModuleType::PhaserFilter, "NumNotches");
inline constexpr int OutVol = detail::inModule (ModuleType::PhaserFilter, "OutVol");
} // namespace PhaserFilterParameter

namespace CrusherParameter
{
// Four lookups against the Crusher list; InputMix and OutVol here are independent of the same
// names in other blocks.
inline constexpr int InputMix = detail::inModule (ModuleType::Crusher, "InputMix");
inline constexpr int BitCrush = detail::inModule (ModuleType::Crusher, "BitCrush");
inline constexpr int RateCrush = detail::inModule (ModuleType::Crusher, "RateCrush");
inline constexpr int OutVol = detail::inModule (ModuleType::Crusher, "OutVol");
} // namespace CrusherParameter

namespace RingModParameter
{
// Four lookups against the RingMod list; SineFreq and Amount must appear in that list with exactly
// this spelling.
inline constexpr int InputMix = detail::inModule (ModuleType::RingMod, "InputMix");
inline constexpr int SineFreq = detail::inModule (ModuleType::RingMod, "SineFreq");
inline constexpr int Amount = detail::inModule (ModuleType::RingMod, "Amount");
inline constexpr int OutVol = detail::inModule (ModuleType::RingMod, "OutVol");
} // namespace RingModParameter

namespace ShelvingEqParameter
{
// Low and high shelves each take a Freq and a Level entry; the four names differ in their first
// letters, so none of them can match another.
inline constexpr int InputMix = detail::inModule (ModuleType::ShelvingEq, "InputMix");
inline constexpr int LowFreq = detail::inModule (ModuleType::ShelvingEq, "LowFreq");
inline constexpr int LowLevel = detail::inModule (ModuleType::ShelvingEq, "LowLevel");
inline constexpr int HighFreq = detail::inModule (ModuleType::ShelvingEq, "HighFreq");
inline constexpr int HighLevel = detail::inModule (ModuleType::ShelvingEq, "HighLevel");
inline constexpr int OutputVol = detail::inModule (ModuleType::ShelvingEq, "OutputVol");
} // namespace ShelvingEqParameter

namespace SingleFilterParameter
{
// Three lookups; the order Freq, Res, FilterType here need not match the list order.
inline constexpr int Freq = detail::inModule (ModuleType::SingleFilter, "Freq");
inline constexpr int Res = detail::inModule (ModuleType::SingleFilter, "Res");
inline constexpr int FilterType = detail::inModule (ModuleType::SingleFilter, "FilterType");
} // namespace SingleFilterParameter

namespace DualFilterParameter
{
// Filter1 and Filter2 each carry Freq, Res and Type. The type entries are spelled Filter1Type and
// Filter2Type rather than the FilterType used in SingleFilterParameter, and the digit must be
// present for a match.
inline constexpr int Filter1Freq = detail::inModule (ModuleType::DualFilter, "Filter1Freq");
inline constexpr int Filter1Res = detail::inModule (ModuleType::DualFilter, "Filter1Res");
inline constexpr int Filter1Type = detail::inModule (ModuleType::DualFilter, "Filter1Type");
inline constexpr int Filter2Freq = detail::inModule (ModuleType::DualFilter, "Filter2Freq");
inline constexpr int Filter2Res = detail::inModule (ModuleType::DualFilter, "Filter2Res");
inline constexpr int Filter2Type = detail::inModule (ModuleType::DualFilter, "Filter2Type");
inline constexpr int SerialParallel = detail::inModule (ModuleType::DualFilter, "SerialParallel");
} // namespace DualFilterParameter

namespace VcaParameter
{
// A one-name set; the scan still runs from index 0 through the Vca list until Level is found.
inline constexpr int Level = detail::inModule (ModuleType::Vca, "Level");
} // namespace VcaParameter

namespace SequencerParameter
{
// Exact comparison keeps StepLevel1 from matching StepLevel10: sameText stops with *a at the
// terminator and *b at '0', returns false, and the scan moves on to the next index.
inline constexpr int LoopStart = detail::inModule (ModuleType::Sequencer, "LoopStart");
inline constexpr int LoopEnd = detail::inModule (ModuleType::Sequencer, "LoopEnd");
inline constexpr int Randomize = detail::inModule (ModuleType::Sequencer, "Randomize");
inline constexpr int OutputSmooth = detail::inModule (ModuleType::Sequencer, "OutputSmooth");
// Sixteen step levels, each a separate scan of the Sequencer list from index 0; gaps or reordering
// in the list change these values without any edit here.
inline constexpr int StepLevel1 = detail::inModule (ModuleType::Sequencer, "StepLevel1");
inline constexpr int StepLevel2 = detail::inModule (ModuleType::Sequencer, "StepLevel2");
inline constexpr int StepLevel3 = detail::inModule (ModuleType::Sequencer, "StepLevel3");
inline constexpr int StepLevel4 = detail::inModule (ModuleType::Sequencer, "StepLevel4");
inline constexpr int StepLevel5 = detail::inModule (ModuleType::Sequencer, "StepLevel5");
inline constexpr int StepLevel6 = detail::inModule (ModuleType::Sequencer, "StepLevel6");
inline constexpr int StepLevel7 = detail::inModule (ModuleType::Sequencer, "StepLevel7");
inline constexpr int StepLevel8 = detail::inModule (ModuleType::Sequencer, "StepLevel8");
inline constexpr int StepLevel9 = detail::inModule (ModuleType::Sequencer, "StepLevel9");
inline constexpr int StepLevel10 = detail::inModule (ModuleType::Sequencer, "StepLevel10");
inline constexpr int StepLevel11 = detail::inModule (ModuleType::Sequencer, "StepLevel11");
inline constexpr int StepLevel12 = detail::inModule (ModuleType::Sequencer, "StepLevel12");
inline constexpr int StepLevel13 = detail::inModule (ModuleType::Sequencer, "StepLevel13");
inline constexpr int StepLevel14 = detail::inModule (ModuleType::Sequencer, "StepLevel14");
inline constexpr int StepLevel15 = detail::inModule (ModuleType::Sequencer, "StepLevel15");
inline constexpr int StepLevel16 = detail::inModule (ModuleType::Sequencer, "StepLevel16");
// The trailing settings follow the step levels here, but their values come only from their
// positions in the Sequencer list.
inline constexpr int NewNoteRestart = detail::inModule (ModuleType::Sequencer, "NewNoteRestart");
inline constexpr int HostSync = detail::inModule (ModuleType::Sequencer, "HostSync");
inline constexpr int Rate = detail::inModule (ModuleType::Sequencer, "Rate");
inline constexpr int Note = detail::inModule (ModuleType::Sequencer, "Note");
inline constexpr int LoopDirection = detail::inModule (ModuleType::Sequencer, "LoopDirection");
} // namespace SequencerParameter

namespace WavetableLfoParameter
{
// Rate, Phase and WaveType come in numbered pairs, while Level, WaveMix, the two timing entries
// and the two flags are single entries; Retrigg must match the list exactly as spelled.
inline constexpr int Rate1 = detail::inModule (ModuleType::WavetableLfo, "Rate1");
inline constexpr int Rate2 = detail::inModule (ModuleType::WavetableLfo, "Rate2");
inline constexpr int Level = detail::inModule (ModuleType::WavetableLfo, "Level");
inline constexpr int Phase1 = detail::inModule (ModuleType::WavetableLfo, "Phase1");
inline constexpr int Phase2 = detail::inModule (ModuleType::WavetableLfo, "Phase2");
inline constexpr int WaveType1 = detail::inModule (ModuleType::WavetableLfo, "WaveType1");
inline constexpr int WaveType2 = detail::inModule (ModuleType::WavetableLfo, "WaveType2");
inline constexpr int FadeInTime = detail::inModule (ModuleType::WavetableLfo, "FadeInTime");
inline constexpr int DelayStartTime = detail::inModule (ModuleType::WavetableLfo, "DelayStartTime");
inline constexpr int WaveMix = detail::inModule (ModuleType::WavetableLfo, "WaveMix");
inline constexpr int Retrigg = detail::inModule (ModuleType::WavetableLfo, "Retrigg");
inline constexpr int HostSync = detail::inModule (ModuleType::WavetableLfo, "HostSync");
} // namespace WavetableLfoParameter

namespace PhaserParameter
{
// Resonance is written in full here, while PhaserFilterParameter uses Res; each spelling has to
// match its own type's list.
inline constexpr int InputMix = detail::inModule (ModuleType::Phaser, "InputMix");
inline constexpr int LfoShape = detail::inModule (ModuleType::Phaser, "LfoShape");
inline constexpr int Amount = detail::inModule (ModuleType::Phaser, "Amount");
inline constexpr int SweepStart = detail::inModule (ModuleType::Phaser, "SweepStart");
inline constexpr int Resonance = detail::inModule (ModuleType::Phaser, "Resonance");
inline constexpr int Rate = detail::inModule (ModuleType::Phaser, "Rate");
inline constexpr int NumStages = detail::inModule (ModuleType::Phaser, "NumStages");
inline constexpr int HostSync = detail::inModule (ModuleType::Phaser, "HostSync");
inline constexpr int OutputVol = detail::inModule (ModuleType::Phaser, "OutputVol");
} // namespace PhaserParameter

namespace ReverbParameter
{
// InputLowCut and InputHighCut are declared after OutputVol; their values are their list
// positions, whatever this order suggests.
inline constexpr int InputMix = detail::inModule (ModuleType::Reverb, "InputMix");
inline constexpr int Predelay = detail::inModule (ModuleType::Reverb, "Predelay");
inline constexpr int Diffuse = detail::inModule (ModuleType::Reverb, "Diffuse");
inline constexpr int Size = detail::inModule (ModuleType::Reverb, "Size");
inline constexpr int LowCut = detail::inModule (ModuleType::Reverb, "LowCut");
inline constexpr int HighCut = detail::inModule (ModuleType::Reverb, "HighCut");
inline constexpr int OutputVol = detail::inModule (ModuleType::Reverb, "OutputVol");
inline constexpr int InputLowCut = detail::inModule (ModuleType::Reverb, "InputLowCut");
inline constexpr int InputHighCut = detail::inModule (ModuleType::Reverb, "InputHighCut");
} // namespace ReverbParameter

namespace EchoParameter
{
// Echo, DoubleEcho and PingPongEcho share most names, such as InputMix, Feedback, LowCut, HighCut,
// HostSync and OutputVol, but each block searches only its own type's list.
inline constexpr int InputMix = detail::inModule (ModuleType::Echo, "InputMix");
inline constexpr int LowCut = detail::inModule (ModuleType::Echo, "LowCut");
inline constexpr int HighCut = detail::inModule (ModuleType::Echo, "HighCut");
inline constexpr int EchoTime = detail::inModule (ModuleType::Echo, "EchoTime");
inline constexpr int Feedback = detail::inModule (ModuleType::Echo, "Feedback");
inline constexpr int HostSync = detail::inModule (ModuleType::Echo, "HostSync");
inline constexpr int OutputVol = detail::inModule (ModuleType::Echo, "OutputVol");
} // namespace EchoParameter

namespace DoubleEchoParameter
{
// Time1 and Time2 are distinct texts, so each resolves to a different entry in the DoubleEcho
// list.
inline constexpr int InputMix = detail::inModule (ModuleType::DoubleEcho, "InputMix");
inline constexpr int Time1 = detail::inModule (ModuleType::DoubleEcho, "Time1");
inline constexpr int Time2 = detail::inModule (ModuleType::DoubleEcho, "Time2");
inline constexpr int Feedback = detail::inModule (ModuleType::DoubleEcho, "Feedback");
inline constexpr int LowCut = detail::inModule (ModuleType::DoubleEcho, "LowCut");
inline constexpr int HighCut = detail::inModule (ModuleType::DoubleEcho, "HighCut");
inline constexpr int HostSync = detail::inModule (ModuleType::DoubleEcho, "HostSync");
inline constexpr int OutputVol = detail::inModule (ModuleType::DoubleEcho, "OutputVol");
} // namespace DoubleEchoParameter

namespace PingPongEchoParameter
{
inline constexpr int InputMix = detail::inModule (ModuleType::PingPongEcho, "InputMix");
inline constexpr int PongTime = detail::inModule (ModuleType::PingPongEcho, "PongTime");
// PongTime and Ping_Time differ in their use of an underscore; each must match its list entry byte
// for byte, so changing either spelling here without changing the list stops the build.
inline constexpr int Ping_Time = detail::inModule (ModuleType::PingPongEcho, "Ping_Time");
inline constexpr int Feedback = detail::inModule (ModuleType::PingPongEcho, "Feedback");
inline constexpr int LowCut = detail::inModule (ModuleType::PingPongEcho, "LowCut");
inline constexpr int HighCut = detail::inModule (ModuleType::PingPongEcho, "HighCut");
inline constexpr int HostSync = detail::inModule (ModuleType::PingPongEcho, "HostSync");
inline constexpr int OutputVol = detail::inModule (ModuleType::PingPongEcho, "OutputVol");
} // namespace PingPongEchoParameter

namespace ChorusParameter
{
// Nine lookups against the Chorus list; ModShape and Spread appear in no other block shown here.
inline constexpr int InputMix = detail::inModule (ModuleType::Chorus, "InputMix");
inline constexpr int Rate = detail::inModule (ModuleType::Chorus, "Rate");
inline constexpr int Depth = detail::inModule (ModuleType::Chorus, "Depth");
inline constexpr int ModShape = detail::inModule (ModuleType::Chorus, "ModShape");
inline constexpr int HostSync = detail::inModule (ModuleType::Chorus, "HostSync");
inline constexpr int Feedback = detail::inModule (ModuleType::Chorus, "Feedback");
inline constexpr int DelayTime = detail::inModule (ModuleType::Chorus, "DelayTime");
inline constexpr int Spread = detail::inModule (ModuleType::Chorus, "Spread");
inline constexpr int OutputVol = detail::inModule (ModuleType::Chorus, "OutputVol");
} // namespace ChorusParameter

namespace SynthesizerModuleParameter
{
// MasterTune here and MasterTune in GlobalConfigurationSavedParameter are separate lookups in
// different lists and may hold different indexes.
inline constexpr int VoicePolyphony = detail::inModule (ModuleType::SynthesizerModule, "VoicePolyphony");
inline constexpr int UnisonOn = detail::inModule (ModuleType::SynthesizerModule, "UnisonOn");
inline constexpr int NumUnisonVoices = detail::inModule (ModuleType::SynthesizerModule, "NumUnisonVoices");
inline constexpr int GlobalDetune = detail::inModule (ModuleType::SynthesizerModule, "GlobalDetune");
inline constexpr int MonoModeLegato = detail::inModule (ModuleType::SynthesizerModule, "MonoModeLegato");
inline constexpr int NoteStealingAlgo = detail::inModule (ModuleType::SynthesizerModule, "NoteStealingAlgo");
inline constexpr int PresetBpm = detail::inModule (ModuleType::SynthesizerModule, "PresetBpm");
inline constexpr int ExternHostSync = detail::inModule (ModuleType::SynthesizerModule, "ExternHostSync");
inline constexpr int MasterTune = detail::inModule (ModuleType::SynthesizerModule, "MasterTune");
inline constexpr int MasterVolume = detail::inModule (ModuleType::SynthesizerModule, "MasterVolume");
inline constexpr int EconMode = detail::inModule (ModuleType::SynthesizerModule, "EconMode");
inline constexpr int TimelineSync = detail::inModule (ModuleType::SynthesizerModule, "TimelineSync");
} // namespace SynthesizerModuleParameter

namespace GlobalConfigurationSavedParameter
{
// Five lookups against the GlobalConfigurationSaved list, which is separate from the
// GlobalConfigurationUnSaved list below.
inline constexpr int MidiReceiveChannel = detail::inModule (ModuleType::GlobalConfigurationSaved, "MidiReceiveChannel");
inline constexpr int MasterTune = detail::inModule (ModuleType::GlobalConfigurationSaved, "MasterTune");
inline constexpr int OSCReceivePort = detail::inModule (ModuleType::GlobalConfigurationSaved, "OSCReceivePort");
inline constexpr int OSCOn = detail::inModule (ModuleType::GlobalConfigurationSaved, "OSCOn");
inline constexpr int AppleRemoteOn = detail::inModule (ModuleType::GlobalConfigurationSaved, "AppleRemoteOn");
} // namespace GlobalConfigurationSavedParameter

namespace GlobalConfigurationUnSavedParameter
{
// A one-name set; a failed lookup here stops the build just as it would in any larger set.
inline constexpr int TestTone440On = detail::inModule (ModuleType::GlobalConfigurationUnSaved, "TestTone440On");
} // namespace GlobalConfigurationUnSavedParameter

namespace PannerParameter
{
// Three lookups against the Panner list; InputMix and OutputVol resolve independently of the same
// names in other blocks.
inline constexpr int InputMix = detail::inModule (ModuleType::Panner, "InputMix");
inline constexpr int Pan = detail::inModule (ModuleType::Panner, "Pan");
inline constexpr int OutputVol = detail::inModule (ModuleType::Panner, "OutputVol");
} // namespace PannerParameter

namespace VPSOscillatorParameter
{
// This is the third set to use the CoarseTune and FineTune texts, here tied to
// ModuleType::VPSOscillator, so its values are independent of the other two oscillator blocks.
inline constexpr int Vertical = detail::inModule (ModuleType::VPSOscillator, "Vertical");
inline constexpr int Horizontal = detail::inModule (ModuleType::VPSOscillator, "Horizontal");
inline constexpr int CoarseTune = detail::inModule (ModuleType::VPSOscillator, "CoarseTune");
inline constexpr int FineTune = detail::inModule (ModuleType::VPSOscillator, "FineTune");
} // namespace VPSOscillatorParameter

namespace BucketDelayParameter
{
// Five lookups against the BucketDelay list; DelayTime also appears in ChorusParameter, but each
// copy resolves against its own type.
inline constexpr int InputMix = detail::inModule (ModuleType::BucketDelay, "InputMix");
inline constexpr int DelayTime = detail::inModule (ModuleType::BucketDelay, "DelayTime");
inline constexpr int Feedback = detail::inModule (ModuleType::BucketDelay, "Feedback");
inline constexpr int HostSync = detail::inModule (ModuleType::BucketDelay, "HostSync");
inline constexpr int OutputVol = detail::inModule (ModuleType::BucketDelay, "OutputVol");
} // namespace BucketDelayParameter

namespace TubeDistortionParameter
{
// Drive and Crunch are specific to this type, while InputMix, LowCut, HighCut and OutputVol are
// looked up afresh in the TubeDistortion list like every other constant.
inline constexpr int InputMix = detail::inModule (ModuleType::TubeDistortion, "InputMix");
inline constexpr int Drive = detail::inModule (ModuleType::TubeDistortion, "Drive");
inline constexpr int Crunch = detail::inModule (ModuleType::TubeDistortion, "Crunch");
inline constexpr int LowCut = detail::inModule (ModuleType::TubeDistortion, "LowCut");
inline constexpr int HighCut = detail::inModule (ModuleType::TubeDistortion, "HighCut");
inline constexpr int OutputVol = detail::inModule (ModuleType::TubeDistortion, "OutputVol");
} // namespace TubeDistortionParameter
