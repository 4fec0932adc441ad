/*
 * Holds, for each module type, constant rows that describe its parameters and the texts that name
 * them, and returns one type's row format by type number. Each table lists its rows in the order
 * of the type's parameter name list, so a row's position is the parameter's index within its
 * module. OrvaneParameterInfo reads a row at that index and builds two texts from the format: the
 * short name from head, instance number, separator and label, and the identifier from prefix,
 * instance number, a slash and the name list's text. A compile-time check stops the build when any
 * table's length differs from its type's name-list count.
 */
#include "catalogue/ParameterDefinitions.h"

#include "framework/ModuleParameterNames.h"

// Texts are kept letter for letter, blanks and misspellings included: hosts show
// the short names, OSC peers address the identifiers, and stored presets and host
// automation hold normalised values that these curves, ranges and step counts map.
// Numbers are written from their decimal texts, never computed.

namespace
{
using P = ParameterDefinition;

// Columns: label, display name, unit, curve, minimum, maximum, default, steps.

constexpr P keyboardFollow[] = {
    { "Glide1", "Keyb Follow Glide 1 Time", "Amount", 29, 0.0f, 0.99999f, 0.0f, 1 },      //  0 Glide1_Time
    { "Glide2", "Keyb Follow Glide 2 Time", "Amount", 29, 0.0f, 0.99999f, 0.0f, 1 },      //  1 Glide2_Time
    { "Glide1X1", "Keyb Follow 1 X1", "Generic", 0, 0.0f, 127.0f, 0.5f, 1 },              //  2 Glide1_X1
    { "Glide1Y1", "Keyb Follow 1 Y1", "Generic", 0, 0.0f, 127.0f, 0.5f, 1 },              //  3 Glide1_Y1
    { "Glide1X2", "Keyb Follow 1 X2", "Generic", 0, 0.0f, 127.0f, 0.5f, 1 },              //  4 Glide1_X2
    { "Glide1Y2", "Keyb Follow 1 Y2", "Generic", 0, 0.0f, 127.0f, 0.5f, 1 },              //  5 Glide1_Y2
    { "Glide1X3", "Keyb Follow 1 X3", "Generic", 0, 0.0f, 127.0f, 0.5f, 1 },              //  6 Glide1_X3
    { "Glide1Y3", "Keyb Follow 1 Y3", "Generic", 0, 0.0f, 127.0f, 0.5f, 1 },              //  7 Glide1_Y3
    { "Glide1X4", "Keyb Follow 1 X4", "Generic", 0, 0.0f, 127.0f, 0.5f, 1 },              //  8 Glide1_X4
    { "Glide1Y4", "Keyb Follow 1 Y4", "Generic", 0, 0.0f, 127.0f, 0.5f, 1 },              //  9 Glide1_Y4
    { "Glide1X5", "Keyb Follow 1 X5", "Generic", 0, 0.0f, 127.0f, 0.5f, 1 },              // 10 Glide1_X5
    { "Glide1Y5", "Keyb Follow 1 Y5", "Generic", 0, 0.0f, 127.0f, 0.5f, 1 },              // 11 Glide1_Y5
    // the second curve's display names repeat the first curve's
    { "Glide2X1", "Keyb Follow 1 X1", "Generic", 0, 0.0f, 127.0f, 0.5f, 1 },              // 12 Glide2_X1
    { "Glide2Y1", "Keyb Follow 1 Y1", "Generic", 0, 0.0f, 127.0f, 0.5f, 1 },              // 13 Glide2_Y1
    { "Glide2X2", "Keyb Follow 1 X2", "Generic", 0, 0.0f, 127.0f, 0.5f, 1 },              // 14 Glide2_X2
    { "Glide2Y2", "Keyb Follow 1 Y2", "Generic", 0, 0.0f, 127.0f, 0.5f, 1 },              // 15 Glide2_Y2
    { "Glide2X3", "Keyb Follow 1 X3", "Generic", 0, 0.0f, 127.0f, 0.5f, 1 },              // 16 Glide2_X3
    { "Glide2Y3", "Keyb Follow 1 Y3", "Generic", 0, 0.0f, 127.0f, 0.5f, 1 },              // 17 Glide2_Y3
    { "Glide2X4", "Keyb Follow 1 X4", "Generic", 0, 0.0f, 127.0f, 0.5f, 1 },              // 18 Glide2_X4
    { "Glide2Y4", "Keyb Follow 1 Y4", "Generic", 0, 0.0f, 127.0f, 0.5f, 1 },              // 19 Glide2_Y4
    { "Glide2X5", "Keyb Follow 1 X5", "Generic", 0, 0.0f, 127.0f, 0.5f, 1 },              // 20 Glide2_X5
    { "Glide2Y5", "Keyb Follow 1 Y5", "Generic", 0, 0.0f, 127.0f, 0.5f, 1 },              // 21 Glide2_Y5
    { "PitchWheelAmount", "Pitch Bend Range", "Semitones", 0, -12.0f, 12.0f, 0.5f, 1 },   // 22 PitchWheelAmount
};

// Five rows for the AdsrEnvelope type, whose head is ADSR with a blank separator, so instance 1's
// first row reads ADSR1 Attack. Stored documents name the module AdsrEnvelope instead, and the
// library bench writes an Attack attribute on such modules so that its presets differ. The three
// time rows share curve 24 over ranges that start at 0.001 seconds. Sustain and Snap both run 0 to
// 1 on curve 0.
constexpr P adsrEnvelope[] = {
    { "Attack", "Attack Time", "seconds", 24, 0.001f, 10.0f, 0.5f, 1 },                   // 0 Attack
    { "Decay", "Decay Time", "seconds", 24, 0.001f, 30.0f, 0.5f, 1 },                     // 1 Decay
    { "Sustain", " Level Sustain", " ", 0, 0.0f, 1.0f, 0.5f, 1 },                         // 2 Sustain
    { "Release", "ADSR Env", "seconds", 24, 0.001f, 50.0f, 0.5f, 1 },                     // 3 Release
    { "Snap", "Snap", " ", 0, 0.0f, 1.0f, 0.5f, 1 },                                      // 4 Snap
};

// Stepped rows whose count is the number of values reach max + 1 at 1.0; readers bound them.
constexpr P wavetableOscillator[] = {
    { "Table1", "Table 1 Type ", " ", 0, 0.0f, 8191.0f, 0.0f, 8192 },                     // 0 WaveTableIndex1
    { " Table2", "Table 2 Type", " ", 0, 0.0f, 8191.0f, 0.0001221f, 8192 },               // 1 WaveTableIndex2
    { "CrossFade", "Cross Fade", " ", 0, 0.0f, 1.0f, 0.5f, 1 },                           // 2 TableFader
    { "Coarse", "Coarse Tune", "Semitones", 10, -24.0f, 24.0f, 0.0f, 48 },                // 3 CoarseTune
    { "Fine", "Fine Tune", "Cents", 31, -1.0f, 1.0f, 0.5f, 1 },                           // 4 FineTune
    { "Sub", " ", "On/Off", 0, 0.0f, 1.0f, 0.0f, 1 },                                     // 5 SubOn
    { "Sync", " ", "On/Off", 0, 0.0f, 1.0f, 0.0f, 1 },                                    // 6 SyncOn
};

// Rows for AnalogOscillator, headed AnaOsc. WaveType runs 1 to 4 with 4 steps. That is one step
// per value, so it falls under the max + 1 note above the wavetable table. The light-patch header
// writes a WaveType attribute into the stored AnalogOscillator module numbered 1. The Sub and Sync
// rows match the wavetable oscillator's: a display name of one blank, the unit On/Off, 0 to 1,
// default 0. Coarse keeps curve 10 over -24 to 24 with 48 steps but has an empty unit.
constexpr P analogOscillator[] = {
    { "Wave", " ", "Type", 0, 1.0f, 4.0f, 1.0f, 4 },                                      // 0 WaveType
    { "Coarse", "Coarse Tune", "", 10, -24.0f, 24.0f, 0.0f, 48 },                         // 1 CoarseTune
    { "Fine", "Fine Tune", "Cents", 31, -1.0f, 1.0f, 0.5f, 1 },                           // 2 FineTune
    { "Sub", " ", "On/Off", 0, 0.0f, 1.0f, 0.0f, 1 },                                     // 3 SubOn
    { "Width", "Pulse Width", "", 0, 0.0001f, 0.9999f, 0.5f, 1 },                         // 4 PulseWidth
    { "Sync", " ", "On/Off", 0, 0.0f, 1.0f, 0.0f, 1 },                                    // 5 SyncOn
};

// Four rows for VPSOscillator, headed VPSOsc. The label of the Horizontal row begins with a blank,
// so instance 1 shows VPSOsc1, two blanks, then Horizontal. Coarse has 48 steps over -24 to 24.
// That range holds 49 whole values, so the row lies outside the group whose step count equals its
// number of values.
constexpr P vpsOscillator[] = {
    { "Vert.", "Vertical ", " ", 0, 0.0f, 5.0f, 0.5f, 1 },                                // 0 Vertical
    { " Horizontal", "Hoizontal", " ", 0, 0.0f, 1.0f, 0.5f, 1 },                          // 1 Horizontal
    { "Coarse", "Coarse Tune", "Semitones", 10, -24.0f, 24.0f, 0.0f, 48 },                // 2 CoarseTune
    { "Fine", "Fine Tune", "Cents", 31, -1.0f, 1.0f, 0.5f, 1 },                           // 3 FineTune
};

// Noise rows, headed Noise. Type (0 to 2, 3 steps) and FilterType (0 to 1, 2 steps) each have as
// many steps as values, so both fall under the max + 1 note above the wavetable table. Freq uses
// curve 7 like the other frequency rows, but its top is 132, as for the reverb's cuts, where
// several filters stop at 128 and the equalisers at 140.
constexpr P noise[] = {
    { "Type", "Type", "Type", 0, 0.0f, 2.0f, 0.0f, 3 },                                   // 0 NoiseType
    { "FilterType", " ", " ", 0, 0.0f, 1.0f, 0.0f, 2 },                                   // 1 FilterType
    { "Freq", "Filter Frequency", "Hz", 7, 6.875f, 132.0f, 0.4375f, 1 },                  // 2 FilterFreq
    { "Reso", "Resonance", "Amount", 0, 0.01f, 3.9f, 0.1f, 1 },                           // 3 FilterRes
};

// Two rows for Feedback, headed Feedback. Tune has the same curve, range and step count as the
// oscillators' coarse rows. Level runs from 0 up to 1.1.
constexpr P feedback[] = {
    { "Tune", "Tune", "Semitones", 10, -24.0f, 24.0f, 0.0f, 48 },                         // 0 FeedbackTune
    { "Level", "Level", "", 0, 0.0f, 1.1f, 0.0f, 1 },                                     // 1 FeedbackLevel
};

// Mixer rows. Every display name is Level, the sixth with a leading blank, so display names alone
// do not tell the channels apart; the labels Ch1 Level to Ch6 Level do. The head is Mixer with a
// trailing blank and the separator a blank, so instance 1's first row reads Mixer 1 Ch1 Level.
constexpr P mixer[] = {
    { "Ch1 Level", "Level", " ", 0, 0.0f, 1.0f, 0.5f, 1 },                                // 0 Ch1Level
    { "Ch2 Level", "Level", " ", 0, 0.0f, 1.0f, 0.5f, 1 },                                // 1 Ch2Level
    { "Ch3 Level", "Level", " ", 0, 0.0f, 1.0f, 0.5f, 1 },                                // 2 Ch3Level
    { "Ch4 Level", "Level", " ", 0, 0.0f, 1.0f, 0.5f, 1 },                                // 3 Ch4Level
    { "Ch5 Level", "Level", " ", 0, 0.0f, 1.0f, 0.5f, 1 },                                // 4 Ch5Level
    { "Ch6 Level", " Level", " ", 0, 0.0f, 1.0f, 0.5f, 1 },                               // 5 Ch6Level
};

// The one Vca row, labelled Vol. It reaches 1.2 on curve 0, where the effects' Output rows reach
// 1.2 on curve 32.
constexpr P vca[] = {
    { "Vol", "Vol", " ", 0, 0.0f, 1.2f, 0.5f, 1 },                                        // 0 Level
};

// MouthFilter rows, headed MouthFil. The three Shape rows run 1 to 6 with 6 steps, one per value,
// so they fall under the max + 1 note above the wavetable table. Their display name is a single
// blank and their unit is Formant. Output, like every row labelled Output in these tables, uses
// curve 32 over 0 to 1.2 with default 0.5.
constexpr P mouthFilter[] = {
    { "Mix", "Mix", " ", 0, 0.0f, 1.0f, 0.5f, 1 },                                        // 0 InputMix
    { "Shape1", " ", "Formant", 0, 1.0f, 6.0f, 1.0f, 6 },                                 // 1 Shape1
    { "Shape2", " ", "Formant", 0, 1.0f, 6.0f, 1.0f, 6 },                                 // 2 Shape2
    { "Shape3", " ", "Formant", 0, 1.0f, 6.0f, 1.0f, 6 },                                 // 3 Shape3
    { "Fader", "Formant Fader", " ", 0, 0.0f, 1.0f, 0.5f, 1 },                            // 4 ShapeFader
    { "Output", "Volume", " ", 32, 0.0f, 1.2f, 0.5f, 1 },                                 // 5 OutVol
};

// FuzzDistortion rows. The head Fuzz differs from the identifier prefix FuzzDistort, and the
// separator is a blank, so instance 1's second row reads Fuzz1 Fuzz.
constexpr P fuzzDistortion[] = {
    { "Mix", "Mix", " ", 0, 0.0f, 1.0f, 0.5f, 1 },                                        // 0 InputMix
    { "Fuzz", "Fuzz Amount", "", 0, 0.0f, 1.0f, 0.5f, 1 },                                // 1 Amount
    { "Tone", "Tone", "", 0, 0.0f, 1.0f, 0.5f, 1 },                                       // 2 Tone
    { "Output", "Volume", " ", 32, 0.0f, 1.2f, 0.5f, 1 },                                 // 3 OutVol
};

// OverDrive rows. The head Overdrive has a lower-case d while the identifier prefix keeps
// OverDrive, so instance 1's second row reads Overdrive1 Drive. Only the Tone row has the unit
// Amount.
constexpr P overDrive[] = {
    { "Mix", "Mix", "", 0, 0.0f, 1.0f, 0.5f, 1 },                                         // 0 InputMix
    { "Drive", "Drive Amount", "", 0, 0.0f, 1.0f, 0.5f, 1 },                              // 1 Amount
    { "Tone", "Over Drive Tone", "Amount", 0, 0.0f, 1.0f, 0.5f, 1 },                      // 2 Tone
    { "Output", "Volume", " ", 32, 0.0f, 1.2f, 0.5f, 1 },                                 // 3 OutVol
};

// ParamEq rows, headed P.Eq. Each of the two bands has three rows: a frequency on curve 7 from
// 6.875 to 140, a Q from 0.00001 to 1, and a level from -20 to 20 dB with default 0. The display
// name of the second band's Q begins with a blank.
constexpr P paramEq[] = {
    { "Mix", "Mix", "", 0, 0.0f, 1.0f, 0.5f, 1 },                                         // 0 InputMix
    { "Band1 Freq", "Band 1 Freq", "Hz", 7, 6.875f, 140.0f, 0.5f, 1 },                    // 1 Band1Freq
    { "Band1 Q", "Band 1 Q", "", 0, 0.00001f, 1.0f, 0.5f, 1 },                            // 2 Band1Q
    { "Band1 Level", "Band 1 Level", "dB", 0, -20.0f, 20.0f, 0.0f, 1 },                   // 3 Band1Level
    { "Band2 Freq", "Band 2 Freq", "Hz", 7, 6.875f, 140.0f, 0.5f, 1 },                    // 4 Band2Freq
    { "Band2 Q", " Band 2 Q", "", 0, 0.00001f, 1.0f, 0.5f, 1 },                           // 5 Band2Q
    { "Band2 Level", "Band 2 Level", "dB", 0, -20.0f, 20.0f, 0.0f, 1 },                   // 6 Band2Level
    { "Output", "Volume", " ", 32, 0.0f, 1.2f, 0.5f, 1 },                                 // 7 OutputVol
};

// ShelvingEq rows, headed Sh.Eq. They have the same frequency and level rows as the parametric
// bands, with no Q, so instance 1's low-frequency row reads Sh.Eq1 LowFreq.
constexpr P shelvingEq[] = {
    { "Mix", "Mix", " ", 0, 0.0f, 1.0f, 0.5f, 1 },                                        // 0 InputMix
    { "LowFreq", "Low Freq", "Hz", 7, 6.875f, 140.0f, 0.5f, 1 },                          // 1 LowFreq
    { "LowLevel", "Low Level", "dB", 0, -20.0f, 20.0f, 0.0f, 1 },                         // 2 LowLevel
    { "HighFreq", "High Freq", "Hz", 7, 6.875f, 140.0f, 0.5f, 1 },                        // 3 HighFreq
    { "HighLevel", "High Level", "dB", 0, -20.0f, 20.0f, 0.0f, 1 },                       // 4 HighLevel
    { "Output", "Volume", " ", 32, 0.0f, 1.2f, 0.5f, 1 },                                 // 5 OutputVol
};

// PhaserFilter rows, headed PhaserFil, serving type 25. NumStage runs 1 to 4 with 4 steps, one per
// value. The phaser table further down serves type 34, whose head is FxPhaser, and is a separate
// table.
constexpr P phaserFilter[] = {
    { "Mix", "Mix", " ", 0, 0.0f, 1.0f, 0.5f, 1 },                                        // 0 InputMix
    { "Freq", "Frequency", "Hz", 7, 6.875f, 128.0f, 0.5f, 1 },                            // 1 PhaserFreq
    { "Reso", "Resonance", "", 0, 0.0001f, 1.0f, 0.1f, 1 },                               // 2 Res
    { "NumStage", "Num Stage", " ", 0, 1.0f, 4.0f, 1.0f, 4 },                             // 3 NumNotches
    { "Output", "Volume", " ", 32, 0.0f, 1.2f, 0.5f, 1 },                                 // 4 OutVol
};

// Crusher rows, headed Crusher with a blank separator. The Crush row's range is 0.5 to 0.85, where
// Rate runs the full 0 to 1.
constexpr P crusher[] = {
    { "Mix", "Mix", " ", 0, 0.0f, 1.0f, 0.5f, 1 },                                        // 0 InputMix
    { "Crush", "Bit Crush", " ", 0, 0.5f, 0.85f, 0.5f, 1 },                               // 1 BitCrush
    { "Rate", "Sample Rate Crush", "", 0, 0.0f, 1.0f, 0.0f, 1 },                          // 2 RateCrush
    { "Output", "Volume", " ", 32, 0.0f, 1.2f, 0.5f, 1 },                                 // 3 OutVol
};

// RingMod rows, headed RingMod. The Output row's display name has a leading blank; the other
// effects' Output rows read Volume.
constexpr P ringMod[] = {
    { "Mix", "Mix", " ", 0, 0.0f, 1.0f, 0.5f, 1 },                                        // 0 InputMix
    { "Freq", "Sine Freq", "Hz", 32, 4.0f, 4000.0f, 0.5f, 48 },                           // 1 SineFreq (curve 32 ignores the steps)
    { "Amount", "Amount", "", 0, 0.0f, 1.0f, 0.5f, 1 },                                   // 2 Amount
    { "Output", " Volume", " ", 32, 0.0f, 1.2f, 0.5f, 1 },                                // 3 OutVol
};

// SingleFilter rows, headed Filter, so instance 1 reads Filter1 Freq, Filter1 Reso and Filter1
// Type. Type runs 0 to 5 with 5 steps. That range holds six values, so the row stays outside the
// max + 1 group. Res reaches 4.1 here and 4.2 in the dual filter.
constexpr P singleFilter[] = {
    { "Freq", "Frequency", "Hz", 7, 6.875f, 128.0f, 0.4375f, 1 },                         // 0 Freq
    { "Reso", "Resonance", " ", 0, 0.0001f, 4.1f, 0.0001f, 1 },                           // 1 Res
    { "Type", "Type", " ", 0, 0.0f, 5.0f, 0.0f, 5 },                                      // 2 FilterType
};

// DualFilter rows: two filters shaped like the single filter's rows, then the serial/parallel
// switch. Rows 0 and 3 share the display name Frequency, and rows 1 and 4 share Resonance. The
// labels Freq1/Freq2 and Res1/Res2 keep the short names apart. Type1 has an empty display name and
// unit, Res2 has the unit Freq, and the label of the last row begins with a blank.
constexpr P dualFilter[] = {
    { "Freq1", "Frequency", "Hz", 7, 6.875f, 128.0f, 0.5f, 1 },                           // 0 Filter1Freq
    { "Res1", "Resonance", "Amount", 0, 0.0001f, 4.2f, 0.5f, 1 },                         // 1 Filter1Res
    { "Type1", "", "", 0, 0.0f, 5.0f, 0.0f, 5 },                                          // 2 Filter1Type
    { "Freq2", "Frequency", "Hz", 7, 6.875f, 128.0f, 0.5f, 1 },                           // 3 Filter2Freq
    { "Res2", "Resonance", "Freq", 0, 0.0001f, 4.2f, 0.5f, 1 },                           // 4 Filter2Res
    { "Type2", "2 Type", " ", 0, 0.0f, 5.0f, 0.0f, 5 },                                   // 5 Filter2Type
    { " SerialParallel", "SerialParallel", " ", 0, 0.0f, 1.0f, 0.0f, 1 },                 // 6 SerialParallel
};

// WavetableLfo rows, headed LFO. Rows 0 and 1 share the label Rate, and rows 5 and 6 share Shape,
// so their short names match: instance 1 shows LFO1 Rate twice. The identifiers take their text
// from the name list instead. The two Shape rows run 0 to 8191 with 8192 steps, like the wavetable
// oscillator's table rows. Phase2, both Shapes and Sync have the display name Lfo.
constexpr P wavetableLfo[] = {
    { "Rate", "Rate", "Hz", 32, 0.01f, 30.0f, 1.0f, 1 },                                  //  0 Rate1
    { "Rate", " ", "Hz", 32, 0.01f, 30.0f, 1.0f, 1 },                                     //  1 Rate2
    { "Level", "Level", " ", 0, 0.0f, 1.0f, 0.5f, 1 },                                    //  2 Level
    { "Phase1", "Phase", " ", 0, 0.0f, 1.0f, 0.5f, 1 },                                   //  3 Phase1
    { "Phase2", "Lfo", " ", 0, 0.0f, 1.0f, 0.5f, 1 },                                     //  4 Phase2
    { "Shape", "Lfo", "Shape", 0, 0.0f, 8191.0f, 0.0001221f, 8192 },                      //  5 WaveType1
    { "Shape", "Lfo", "Shape", 0, 0.0f, 8191.0f, 0.0001221f, 8192 },                      //  6 WaveType2
    { "FadeIn", "Fade In Time", "seconds", 32, 0.001f, 10.0f, 1.0f, 1 },                  //  7 FadeInTime
    { "Delay", "Start Delay Time", "seconds", 32, 0.001f, 10.0f, 1.0f, 1 },               //  8 DelayStartTime
    { "Mix", "Lfo Mix", "", 0, 0.0f, 1.0f, 0.5f, 1 },                                     //  9 WaveMix
    { "Retrig", "Retrig", " ", 0, 0.0f, 1.0f, 0.0f, 1 },                                  // 10 Retrigg
    { "Sync", "Lfo", " ", 0, 0.0f, 1.0f, 0.0f, 1 },                                       // 11 HostSync
};

// Sequencer rows, headed Seq, so instance 1's first step reads Seq1 Step1. LoopStart and LoopEnd
// run 0 to 15 with 15 steps, sixteen values, so they lie outside the max + 1 group. LoopDirection
// runs 1 to 5 with 5 steps and falls inside it. All sixteen step levels run -1 to 1 with default
// 0. All read Step Level except Step11, whose display name has a leading blank.
constexpr P sequencer[] = {
    { "LoopStart", "Loop Start", "Step Num", 0, 0.0f, 15.0f, 1.0f, 15 },                  //  0 LoopStart
    { "LoopEnd", "Seq Loop End", "Step", 0, 0.0f, 15.0f, 1.0f, 15 },                      //  1 LoopEnd
    { "Randomize", "Seq Randomize", "Generic", 0, 0.0f, 1.0f, 0.0f, 1 },                  //  2 Randomize
    { "Smooth", "Smooth", "", 29, 0.0015f, 0.99999f, 0.0f, 1 },                           //  3 OutputSmooth
    { "Step1", "Step Level", "", 0, -1.0f, 1.0f, 0.0f, 1 },                               //  4 StepLevel1
    { "Step2", "Step Level", "", 0, -1.0f, 1.0f, 0.0f, 1 },                               //  5 StepLevel2
    { "Step3", "Step Level", "", 0, -1.0f, 1.0f, 0.0f, 1 },                               //  6 StepLevel3
    { "Step4", "Step Level", "", 0, -1.0f, 1.0f, 0.0f, 1 },                               //  7 StepLevel4
    { "Step5", "Step Level", "", 0, -1.0f, 1.0f, 0.0f, 1 },                               //  8 StepLevel5
    { "Step6", "Step Level", "", 0, -1.0f, 1.0f, 0.0f, 1 },                               //  9 StepLevel6
    { "Step7", "Step Level", "", 0, -1.0f, 1.0f, 0.0f, 1 },                               // 10 StepLevel7
    { "Step8", "Step Level", "", 0, -1.0f, 1.0f, 0.0f, 1 },                               // 11 StepLevel8
    { "Step9", "Step Level", "", 0, -1.0f, 1.0f, 0.0f, 1 },                               // 12 StepLevel9
    { "Step10", "Step Level", "", 0, -1.0f, 1.0f, 0.0f, 1 },                              // 13 StepLevel10
    { "Step11", " Step Level", "", 0, -1.0f, 1.0f, 0.0f, 1 },                             // 14 StepLevel11
    { "Step12", "Step Level", "", 0, -1.0f, 1.0f, 0.0f, 1 },                              // 15 StepLevel12
    { "Step13", "Step Level", "", 0, -1.0f, 1.0f, 0.0f, 1 },                              // 16 StepLevel13
    { "Step14", "Step Level", "", 0, -1.0f, 1.0f, 0.0f, 1 },                              // 17 StepLevel14
    { "Step15", "Step Level", "", 0, -1.0f, 1.0f, 0.0f, 1 },                              // 18 StepLevel15
    { "Step16", "Step Level", "", 0, -1.0f, 1.0f, 0.0f, 1 },                              // 19 StepLevel16
    { "Retrig", "Retrig", "", 0, 0.0f, 1.0f, 0.0f, 1 },                                   // 20 NewNoteRestart
    { "Sync", " ", "", 0, 0.0f, 1.0f, 0.0f, 1 },                                          // 21 HostSync
    { "Rate", "Step Rate", "Hz", 32, 0.01f, 30.0f, 1.0f, 1 },                             // 22 Rate
    { "Note", "Note", "On/Off", 0, 0.0f, 1.0f, 0.0f, 1 },                                 // 23 Note
    { "Loop", "Loop", " ", 0, 1.0f, 5.0f, 0.0f, 5 },                                      // 24 LoopDirection
};

// Phaser effect rows, headed FxPhaser with an empty separator, so instance 1 reads FxPhaser1Mix.
// NumStages runs 1 to 6 with 6 steps, one per value. LfoShape runs 1 to 5 with a single step. The
// HostSync row has the display name Sequence, the unit Level and the range -1 to 1.
constexpr P phaser[] = {
    { "Mix", "Mix", " ", 0, 0.0f, 1.0f, 0.5f, 1 },                                        // 0 InputMix
    { "Shape", " ", " ", 0, 1.0f, 5.0f, 1.0f, 1 },                                        // 1 LfoShape
    { "Amount", "Amount", "", 0, 0.0f, 1.0f, 0.5f, 1 },                                   // 2 Amount
    { "SweepStart", "Sweep Start", "Hz", 7, 6.875f, 128.0f, 0.4375f, 1 },                 // 3 SweepStart
    { "Reso", "Resonance", " ", 0, 0.0001f, 1.0f, 0.0f, 1 },                              // 4 Resonance
    { "Rate", "Rate", "Hz", 32, 0.01f, 20.0f, 1.0f, 1 },                                  // 5 Rate
    { "NumStage", "Phaser", "Num Stages", 0, 1.0f, 6.0f, 0.5f, 6 },                       // 6 NumStages
    { "Sync", "Sequence", "Level", 0, -1.0f, 1.0f, 0.0f, 1 },                             // 7 HostSync
    { "Output", "Volume", " ", 32, 0.0f, 1.2f, 0.5f, 1 },                                 // 8 OutputVol
};

// Reverb rows, headed FxReverb with an empty separator, so instance 2's first row reads
// FxReverb2Mix. The presets bench's snapshot note names a reverb of nine parameters, the length of
// this table. The four cut rows share curve 7, the range 6.875 to 132 and default 0.4375.
constexpr P reverb[] = {
    { "Mix", "Mix", "", 0, 0.0f, 1.0f, 0.5f, 1 },                                         // 0 InputMix
    { "Predelay", "Pre Delay", "seconds", 32, 0.001f, 0.2f, 0.1f, 1 },                    // 1 Predelay
    { "Diffuse", "Diffuse", "", 0, 0.0001f, 1.0f, 0.5f, 1 },                              // 2 Diffuse
    { "Size", "Size", " ", 0, 0.0f, 1.0f, 0.5f, 1 },                                      // 3 Size
    { "LowCut", "Reverb Low Cut", "Hz", 7, 6.875f, 132.0f, 0.4375f, 1 },                  // 4 LowCut
    { "HighCut", "Reverb High Cut", "Hz", 7, 6.875f, 132.0f, 0.4375f, 1 },                // 5 HighCut
    { "Output", "Volume", " ", 32, 0.0f, 1.2f, 0.5f, 1 },                                 // 6 OutputVol
    { "InLowCut", "Input Low Cut", "Hz", 7, 6.875f, 132.0f, 0.4375f, 1 },                 // 7 InputLowCut
    { "InHighCut", "Input High Cut", "Hz", 7, 6.875f, 132.0f, 0.4375f, 1 },               // 8 InputHighCut
};

// Echo rows, headed FxEcho. EchoTime uses curve 32 from 0.00001 to 2 seconds. The same time row
// recurs in DoubleEcho, in BucketDelay and in PingPongEcho's PongTime. The cuts use curve 7 over
// 6.875 to 128.
constexpr P echo[] = {
    { "Mix", "Mix", "", 0, 0.0f, 1.0f, 0.5f, 1 },                                         // 0 InputMix
    { "LowCut", "Low Cut", "Hz", 7, 6.875f, 128.0f, 0.5f, 1 },                            // 1 LowCut
    { "HighCut", "High Cut", "Hz", 7, 6.875f, 128.0f, 0.5f, 1 },                          // 2 HighCut
    { "Time", "Echo Time", "seconds", 32, 0.00001f, 2.0f, 0.5f, 1 },                      // 3 EchoTime
    { "Feedback", "Feedback", "", 0, 0.0f, 1.0f, 0.5f, 1 },                               // 4 Feedback
    { "Sync", " ", " ", 0, 0.0f, 1.0f, 0.0f, 1 },                                         // 5 HostSync
    { "Output", "Volume", " ", 32, 0.0f, 1.2f, 0.5f, 1 },                                 // 6 OutputVol
};

// DoubleEcho rows, headed FxDoubleEcho. The two echo times share one shape. Feedback defaults to 0
// here, where the single Echo's defaults to 0.5. The Sync row has an empty display name and the
// unit On/Off.
constexpr P doubleEcho[] = {
    { "Mix", "Mix", "", 0, 0.0f, 1.0f, 0.5f, 1 },                                         // 0 InputMix
    { "Time1", "Echo Time 1", "seconds", 32, 0.00001f, 2.0f, 0.5f, 1 },                   // 1 Time1
    { "Time2", "Echo Time 2", "seconds", 32, 0.00001f, 2.0f, 0.5f, 1 },                   // 2 Time2
    { "Feedback", "Feedback", "", 0, 0.0f, 1.0f, 0.0f, 1 },                               // 3 Feedback
    { "LowCut", "Low Cut", "Hz", 7, 6.875f, 128.0f, 0.5f, 1 },                            // 4 LowCut
    { "HighCut", "High Cut", "Hz", 7, 6.875f, 128.0f, 0.5f, 1 },                          // 5 HighCut
    { "Sync", "", "On/Off", 0, 0.0f, 1.0f, 0.0f, 1 },                                     // 6 HostSync
    { "Output", "Volume", "", 32, 0.0f, 1.2f, 0.5f, 1 },                                  // 7 OutputVol
};

// PingPongEcho rows. The head FxPingPong differs from the prefix PingPongEcho. PongTime uses curve
// 32 and PingTime curve 24 over the same 0.00001 to 2 seconds. HostSync has the unit Time Div and
// default 0.5, where the other echoes' sync rows default to 0.
constexpr P pingPongEcho[] = {
    { "Mix", "Mix", "", 0, 0.0f, 1.0f, 0.5f, 1 },                                         // 0 InputMix
    { "PongTime", "Pong Time", "seconds", 32, 0.00001f, 2.0f, 0.5f, 1 },                  // 1 PongTime
    { "PingTime", "Ping Time", "seconds", 24, 0.00001f, 2.0f, 0.5f, 1 },                  // 2 Ping_Time
    { "Feedback", "Feedback", "", 0, 0.0f, 1.0f, 0.0f, 1 },                               // 3 Feedback
    { "LowCut", "Low Cut", "Hz", 7, 6.875f, 128.0f, 0.5f, 1 },                            // 4 LowCut
    { "HighCut", "High Cut", "Hz", 7, 6.875f, 128.0f, 0.5f, 1 },                          // 5 HighCut
    { "Sync", "Host Sync", "Time Div", 0, 0.0f, 1.0f, 0.5f, 1 },                          // 6 HostSync
    { "Output", "Volume", " ", 32, 0.0f, 1.2f, 0.5f, 1 },                                 // 7 OutputVol
};

// Chorus rows, headed FxChorus. ModShape runs 0 to 2 with 2 steps, three values, so it lies
// outside the max + 1 group. Feedback stops at 0.98, and DelayTime runs 0.00125 to 0.2 seconds on
// curve 32. The display name of the Rate row ends in a blank.
constexpr P chorus[] = {
    { "Mix", "Mix", "", 0, 0.0f, 1.0f, 0.5f, 1 },                                         // 0 InputMix
    { "Rate", "Chorus Rate ", "Hz", 32, 0.01f, 20.0f, 0.5f, 1 },                          // 1 Rate
    { "Depth", "Chorus Depth", "Amount", 0, 0.0f, 1.0f, 0.5f, 1 },                        // 2 Depth
    { "Shape", "Chorus Mod Shape", "Amount", 0, 0.0f, 2.0f, 0.5f, 2 },                    // 3 ModShape
    { "Sync", "Chorus Host Sync On", "Level", 0, 0.0f, 1.0f, 0.0f, 1 },                   // 4 HostSync
    { "Feedback", "Chorus Feedback", "Level", 0, 0.0f, 0.98f, 0.0f, 1 },                  // 5 Feedback
    { "Delay", "DelayTime", "Seconds", 32, 0.00125f, 0.2f, 0.0f, 1 },                     // 6 DelayTime
    { "Spread", "Spread", "", 0, 0.0f, 1.0f, 0.0f, 1 },                                   // 7 Spread
    { "Output", "Volume", " ", 32, 0.0f, 1.2f, 0.5f, 1 },                                 // 8 OutputVol
};

// Panner rows. The head FxPanner ends in a blank and the separator is empty, so instance 1's Pan
// row reads FxPanner 1Pan.
constexpr P panner[] = {
    { "Mix", "Mix", "", 0, 0.0f, 1.0f, 0.5f, 1 },                                         // 0 InputMix
    { "Pan", "Pan Control", "Amount", 0, 0.0f, 1.0f, 0.5f, 1 },                           // 1 Pan
    { "Output", "Volume", " ", 32, 0.0f, 1.2f, 0.5f, 1 },                                 // 2 OutputVol
};

// BucketDelay rows, headed FxBucketDelay. Its mix, time, feedback, sync and output rows have the
// same shapes as the Echo rows, without the two cut rows.
constexpr P bucketDelay[] = {
    { "Mix", "Mix", "", 0, 0.0f, 1.0f, 0.5f, 1 },                                         // 0 InputMix
    { "Time", "Echo Time", "seconds", 32, 0.00001f, 2.0f, 0.5f, 1 },                      // 1 DelayTime
    { "Feedback", "Feedback", "", 0, 0.0f, 1.0f, 0.5f, 1 },                               // 2 Feedback
    { "Sync", " ", " ", 0, 0.0f, 1.0f, 0.0f, 1 },                                         // 3 HostSync
    { "Output", "Volume", " ", 32, 0.0f, 1.2f, 0.5f, 1 },                                 // 4 OutputVol
};

// TubeDistortion rows, headed FxTubeDistort. Drive and Crunch run 0 to 10 on curve 0 with default
// 0.5. The cut rows match Echo's.
constexpr P tubeDistortion[] = {
    { "Mix", "Mix", " ", 0, 0.0f, 1.0f, 0.5f, 1 },                                        // 0 InputMix
    { "Drive", "Drive", "", 0, 0.0f, 10.0f, 0.5f, 1 },                                    // 1 Drive
    { "Crunch", "Crunch", "", 0, 0.0f, 10.0f, 0.5f, 1 },                                  // 2 Crunch
    { "LowCut", "Low Cut", "Hz", 7, 6.875f, 128.0f, 0.5f, 1 },                            // 3 LowCut
    { "HighCut", "High Cut", "Hz", 7, 6.875f, 128.0f, 0.5f, 1 },                          // 4 HighCut
    { "Output", "Volume", " ", 32, 0.0f, 1.2f, 0.5f, 1 },                                 // 5 OutputVol
};

// PresetBpm and ExternHostSync pass any value (curve 30): presets store the tempo in BPM.
constexpr P synthesizerModule[] = {
    { "Voice_Polyphony", "Synthesizer Voice Polyphony", "N/A", 0, 1.0f, 32.0f, 0.0f, 31 },          //  0 VoicePolyphony
    { "VoiceUnison", "Synthesizer Unison", "On/Off", 0, 0.0f, 1.0f, 0.0f, 1 },                      //  1 UnisonOn
    { "Num_Unison_Voices", "Synthesizer Num Unison Voices", "N/A", 0, 1.0f, 32.0f, 0.0f, 31 },      //  2 NumUnisonVoices
    { "Global_Detune", "Synthesizer Global Detune", "Amount", 0, 0.0f, 1.0f, 0.5f, 1 },             //  3 GlobalDetune
    { "Mono_Mode_Legato", "Synthesizer Mono Mode Legato On", "On/Off", 0, 0.0f, 1.0f, 1.0f, 1 },    //  4 MonoModeLegato
    { "Note_Stealing_Algo", "Synthesizer Note Stealing Algo", "N/A", 0, 0.0f, 5.0f, 0.0f, 1 },      //  5 NoteStealingAlgo
    { "PrestBpm", "Prest Bpm", "N/A", 30, 0.0f, 1.0f, 0.0f, 1 },                                    //  6 PresetBpm
    { "ExternHostSync", "Extern Host Sync", " ", 30, 0.0f, 1.0f, 0.0f, 1 },                         //  7 ExternHostSync
    { "MasterTune", "Master Tune", "SemiTones", 31, -12.0f, 12.0f, 0.5f, 1 },                       //  8 MasterTune
    { "MasterVolume", " Volume", "", 32, 0.0f, 1.2f, 0.5f, 1 },                                     //  9 MasterVolume
    { "EconMode", " EconMode", "", 0, 0.0f, 1.0f, 0.0f, 1 },                                        // 10 EconMode
    { "TLineSync", " TLineSync", "", 0, 0.0f, 1.0f, 0.0f, 1 },                                      // 11 TimelineSync
};

// Arpeggiator rows, headed Arp with a trailing blank, so instance 1's first row reads Arp 1
// Pattern. Sync, Center and Enabled run 0 to 1 with 2 steps, and Mode runs 1 to 5 with 5 steps.
// Each has one step per value, so they fall under the max + 1 note. Shift runs -4 to 4 with 8
// steps, nine values, and does not. Pattern runs 0 to 1 with 20 steps.
constexpr P arpeggiator[] = {
    { "Pattern", "Pattern", " ", 0, 0.0f, 1.0f, 0.0f, 20 },                               //  0 Pattern
    { "Rate", "Rate", "Hz", 32, 0.1f, 20.0f, 1.0f, 1 },                                   //  1 Rate
    { "Sync", "Host Sync", " ", 0, 0.0f, 1.0f, 0.0f, 2 },                                 //  2 Sync
    { "Center", " ", " ", 0, 0.0f, 1.0f, 0.0f, 2 },                                       //  3 Center
    { "Length", "Note Length", " ", 32, 0.05f, 0.99f, 0.5f, 1 },                          //  4 NoteLength
    { "Shift", " Amount", "Octaves", 0, -4.0f, 4.0f, 0.0f, 8 },                           //  5 Shift
    { "Swing", "Swing Amount", " ", 0, -1.0f, 1.0f, 0.0f, 1 },                            //  6 Swing
    { "Push Drag", "Arp Push Drag", "Generic", 0, 0.0f, 1.0f, 0.0f, 1 },                  //  7 PushDrag
    { "Enabled", "Arpegg On", " ", 0, 0.0f, 1.0f, 0.0f, 2 },                              //  8 Enabled
    { "Mode", "Arpegg Mode", " ", 0, 1.0f, 5.0f, 0.0f, 5 },                               //  9 Mode
    { "Hold", "Arpegg Hold", " ", 0, 0.0f, 1.0f, 0.0f, 1 },                               // 10 Hold
};

// AppleRemoteOn drives nothing on this platform; the row stays so that indexes,
// identifiers and stored presets keep their meaning.
constexpr P globalConfigurationSaved[] = {
    { "MidiCh", "Global Midi Receive Channel", "N/A", 0, 0.0f, 129.0f, 0.0f, 1 },         // 0 MidiReceiveChannel
    { "MasterTune", "Master Tune", "SemiTones", 10, -12.0f, 12.0f, 0.0f, 1 },             // 1 MasterTune
    { "OSCReceivePort", "OSC Receive Port", " ", 0, 0.0f, 65534.0f, 0.0f, 65535 },        // 2 OSCReceivePort
    { "OSCOn", "OSC Receive On", " ", 0, 0.0f, 65534.0f, 0.0f, 65535 },                   // 3 OSCOn
    { "AppleRemoteOn", "Apple Remote On", " ", 0, 0.0f, 8191.0f, 0.0f, 8192 },            // 4 AppleRemoteOn
};

// The one row of GlobalConfigurationUnSaved. Its head, Global_Configuration_UnSaved, has
// underscores where the saved type's head, Global Configuration Saved, has blanks and a trailing
// blank.
constexpr P globalConfigurationUnSaved[] = {
    { "440_On", "Global TestTone 440 On", "N/A", 0, 0.0f, 1.0f, 0.0f, 1 },                // 0 TestTone440On
};

// N is deduced from the table's declared length, so a format's count always equals its table's
// length. Adding a row changes the count with no second edit, and only the name-list check below
// can object.
template <int N>
constexpr ModuleRowFormat format (const char* prefix, const char* head, const char* separator,
                                  const P (&parameters)[N]) noexcept
{
    return { prefix, head, separator, parameters, N };
}

// The empty format: no texts, no table, count 0. It fills every type without parameters and is
// what getModuleRowFormat returns for an out-of-range type. For each type it fills, the check
// below needs getModuleParameterCount to be 0 as well. Entries in the table below are placed by
// position, so their order must follow the ModuleType numbering given in their trailing notes.
constexpr ModuleRowFormat none { "", "", "", nullptr, 0 };

// Identifier prefixes and short-name heads are their own texts, not the module
// type names: stored documents name types by the type name, OSC and hosts by these.
constexpr ModuleRowFormat rowFormats[ModuleType::count] = {
    none,                                                                                  //  0 SimpleOscillator
    none,                                                                                  //  1 SineGenerator
    none,                                                                                  //  2 AlgoTester
    none,                                                                                  //  3 SimpleEnvelope
    none,                                                                                  //  4 SimpleVca
    format ("KeyboardFollow", "Keyb", " ", keyboardFollow),                                //  5 KeyboardFollow
    none,                                                                                  //  6 SimpleFilter
    none,                                                                                  //  7 InputBus
    none,                                                                                  //  8 OutputBus
    format ("Mixer", "Mixer ", " ", mixer),                                                //  9 Mixer
    format ("Arpeggiator", "Arp ", " ", arpeggiator),                                      // 10 Arpeggiator
    none,                                                                                  // 11 Lfo
    none,                                                                                  // 12 StereoMixer
    none,                                                                                  // 13 ExternalAudioIn
    none,                                                                                  // 14 LoopingEnvelope
    format ("AdsrEnv", "ADSR", " ", adsrEnvelope),                                         // 15 AdsrEnvelope
    none,                                                                                  // 16 BounceEnvelope
    format ("WavetableOscil", "WaveOsc", " ", wavetableOscillator),                        // 17 WavetableOscillator
    format ("AnalogOscil", "AnaOsc", " ", analogOscillator),                               // 18 AnalogOscillator
    format ("Noise", "Noise", " ", noise),                                                 // 19 Noise
    format ("Feedback", "Feedback", " ", feedback),                                        // 20 Feedback
    format ("MouthFilter", "MouthFil", " ", mouthFilter),                                  // 21 MouthFilter
    format ("FuzzDistort", "Fuzz", " ", fuzzDistortion),                                   // 22 FuzzDistortion
    format ("OverDrive", "Overdrive", " ", overDrive),                                     // 23 OverDrive
    format ("ParamEq", "P.Eq", " ", paramEq),                                              // 24 ParamEq
    format ("PhaserFilter", "PhaserFil", " ", phaserFilter),                               // 25 PhaserFilter
    format ("Crusher", "Crusher", " ", crusher),                                           // 26 Crusher
    format ("RingMod", "RingMod", " ", ringMod),                                           // 27 RingMod
    format ("ShelvingEq", "Sh.Eq", " ", shelvingEq),                                       // 28 ShelvingEq
    format ("SingleFilter", "Filter", " ", singleFilter),                                  // 29 SingleFilter
    format ("DualFilter", "DualFil", " ", dualFilter),                                     // 30 DualFilter
    format ("Vca", "Vca", " ", vca),                                                       // 31 Vca
    format ("Seq", "Seq", " ", sequencer),                                                 // 32 Sequencer
    format ("LFO", "LFO", " ", wavetableLfo),                                              // 33 WavetableLfo
    format ("Phaser", "FxPhaser", "", phaser),                                             // 34 Phaser
    format ("Reverb", "FxReverb", "", reverb),                                             // 35 Reverb
    none,                                                                                  // 36 RhythmDelay
    format ("Echo", "FxEcho", "", echo),                                                   // 37 Echo
    format ("DoubleEcho", "FxDoubleEcho", "", doubleEcho),                                 // 38 DoubleEcho
    format ("PingPongEcho", "FxPingPong", "", pingPongEcho),                               // 39 PingPongEcho
    format ("Chorus", "FxChorus", "", chorus),                                             // 40 Chorus
    format ("Synthesizer", "Synthesizer", " ", synthesizerModule),                         // 41 SynthesizerModule
    none,                                                                                  // 42 MultiModeFilter
    none,                                                                                  // 43 StereoBypass
    none,                                                                                  // 44 MonoBypass
    format ("GlobalConfigurationSaved", "Global Configuration Saved ", " ", globalConfigurationSaved),      // 45
    format ("GlobalConfigurationUnSaved", "Global_Configuration_UnSaved", " ", globalConfigurationUnSaved), // 46
    format ("Panner", "FxPanner ", "", panner),                                            // 47 Panner
    format ("VPSOscil", "VPSOsc", " ", vpsOscillator),                                     // 48 VPSOscillator
    format ("BucketDelay", "FxBucketDelay", "", bucketDelay),                              // 49 BucketDelay
    format ("TubeDistort", "FxTubeDistort", "", tubeDistortion)                            // 50 TubeDistortion
};

// Every type has exactly one definition per name in its parameter name list.
constexpr bool definitionsMatchNameLists()
{
    // Runs at compile time through the static_assert and walks every type number, those mapped to
    // none included. A table that gains or loses a row without its name list therefore fails the
    // build. Only lengths are compared, not whether each row sits at its name's index.
    for (int type = 0; type < ModuleType::count; ++type)
        if (rowFormats[type].numParameters != getModuleParameterCount (type))
            return false;
    return true;
}

static_assert (definitionsMatchNameLists(), "a definition table and its name list differ in length");
} // namespace

// The reference points into a constant table that lives as long as the program, so callers may
// keep it.
const ModuleRowFormat& getModuleRowFormat (int moduleType) noexcept
{
    // Negative or too-large type numbers get the empty format instead of reading past rowFormats,
    // so callers see zero parameters.
    if (moduleType < 0 || moduleType >= ModuleType::count)
        return none;

    return rowFormats[moduleType];
}
