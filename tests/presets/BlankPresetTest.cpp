/*
 * Checks the blank preset three ways: its stored blob decodes to an Orvane_Preset document with a
 * 32-character UID and no map; loaded into a fresh library it gives each of 649 parameter indices,
 * 21 slots and the connection list fixed values; and a preset captured from that state reloads
 * with no drops, clamps or change. blankValues holds each expected value other than 0.5 in a map
 * keyed by module id and parameter name, and the second test looks every index up there, falling
 * back to 0.5.
 */
#include "framework/ModuleIdTable.h"
#include "framework/ModuleParameterNames.h"
#include "framework/ParameterLayout.h"
#include "framework/XmlBlob.h"
#include "presets/BlankPreset.h"
#include "tests/presets/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace blank_preset_test
{
using namespace presettest;

namespace
{
// The documented values of the blank preset other than 0.5, by ModuleId and
// parameter name.
std::map<std::pair<int, juce::String>, float> blankValues()
{
    std::map<std::pair<int, juce::String>, float> v;
    // Values are stored as float and later compared with EXPECT_FLOAT_EQ; a later set for the same
    // key overwrites an earlier one.
    auto set = [&v] (int id, const char* name, double value) { v[{ id, name }] = (float) value; };

    // Five curve points, 0, 32/127, 64/127, 96/127 and 1, shared by the glide curves of modules 1
    // and 45; Glide2_Y is never set, so it stays 0.5.
    const double curve[] = { 0.0, 32.0 / 127.0, 64.0 / 127.0, 96.0 / 127.0, 1.0 };
    for (const int id : { 1, 45 })
    {
        set (id, "Glide1_Time", 0);
        set (id, "Glide2_Time", 0);
        for (int i = 0; i < 5; ++i)
        {
            const auto n = juce::String (i + 1);
            set (id, ("Glide1_X" + n).toRawUTF8(), curve[i]);
            set (id, ("Glide1_Y" + n).toRawUTF8(), curve[i]);
            set (id, ("Glide2_X" + n).toRawUTF8(), curve[i]);
        }
    }
    set (1, "PitchWheelAmount", 1);
    // Must come after the loop: it replaces the 32/127 that module 45's Glide1_X2 got there with
    // 0.
    set (45, "Glide1_X2", 0);
    set (45, "PitchWheelAmount", 0);

    set (2, "Attack", 0); set (2, "Decay", 0.6); set (2, "Sustain", 0.803); set (2, "Release", 0.343);
    set (3, "Release", 0.284); set (4, "Release", 0.269); set (5, "Release", 0.239); set (6, "Release", 0.149);

    for (int k = 0; k < 4; ++k)
    {
        // k runs 0 to 3, so wavetable modules are 7 to 10 and analog ones 11 to 14; only module 10
        // gets 0.0001221 for WaveTableIndex1, only 9 and 10 get TableFader 1 and only 11 gets
        // WaveType 1/3.
        const int wavetable = 7 + k, analog = 11 + k;
        set (wavetable, "WaveTableIndex1", k == 3 ? 0.0001221 : 0.0);
        set (wavetable, "WaveTableIndex2", 0.0001221);
        set (wavetable, "SubOn", 0);
        set (wavetable, "SyncOn", 0);
        if (k >= 2)
            set (wavetable, "TableFader", 1);
        set (analog, "WaveType", k == 0 ? 1.0 / 3.0 : 0.0);
        set (analog, "SubOn", 0);
        set (analog, "SyncOn", 0);
    }

    set (20, "Shape1", 0); set (20, "Shape2", 0.25);
    set (32, "Shape1", 1); set (32, "Shape2", 1); set (32, "Shape3", 1);
    // Offsets 0 and 12 give the same values to modules 23, 25, 26 and 27 and to 35, 37, 38 and 39;
    // modules 24 and 36 differ and are set one by one below.
    for (const int offset : { 0, 12 })
    {
        set (23 + offset, "Band1Freq", 0.25); set (23 + offset, "Band2Freq", 0.75);
        set (25 + offset, "Res", 0.1); set (25 + offset, "NumNotches", 1);
        set (26 + offset, "BitCrush", 0); set (26 + offset, "RateCrush", 0);
        set (27 + offset, "SineFreq", 0);
    }
    set (24, "LowFreq", 0); set (24, "LowLevel", 0.48); set (24, "HighFreq", 0.4073);
    set (36, "LowFreq", 0.02045); set (36, "HighFreq", 0.432); set (36, "HighLevel", 0.46);
    set (29, "Freq", 1); set (29, "Res", 0); set (29, "FilterType", 0);
    set (30, "Filter1Type", 0); set (30, "Filter2Type", 0); set (30, "SerialParallel", 0);
    set (42, "FeedbackLevel", 0);

    const double lfoRates[] = { 0.47, 0.5, 0.49, 0.49, 0.42 };
    const double sequencerRates[] = { 0.49, 0.48, 0.48, 0.48, 0.49 };
    // k runs 0 to 4: LFO modules 46 to 50 and sequencer modules 51 to 55, each taking its own rate
    // from the arrays above.
    for (int k = 0; k < 5; ++k)
    {
        const int lfo = 46 + k, sequencer = 51 + k;
        set (lfo, "Rate1", lfoRates[k]); set (lfo, "Rate2", 1); set (lfo, "Phase1", 0); set (lfo, "Phase2", 0);
        set (lfo, "WaveType1", 9.0 / 8191.0); set (lfo, "WaveType2", 5.0 / 8191.0); set (lfo, "FadeInTime", 0);
        set (lfo, "DelayStartTime", 0); set (lfo, "WaveMix", 1); set (lfo, "Retrigg", 0); set (lfo, "HostSync", 0);

        for (const char* name : { "LoopStart", "Randomize", "OutputSmooth", "NewNoteRestart", "HostSync", "Note", "LoopDirection" })
            set (sequencer, name, 0);
        set (sequencer, "LoopEnd", 1);
        set (sequencer, "Rate", sequencerRates[k]);
    }
    // Only sequencers 54 and 55 have step levels off 0.5: steps 1 to 4 of 54 at 0.515, its steps
    // 5, 6 and 14 to 16 at 0.485, and steps 11 to 16 of 55 at 0.515.
    for (const int step : { 1, 2, 3, 4 })
        set (54, ("StepLevel" + juce::String (step)).toRawUTF8(), 0.515);
    for (const int step : { 5, 6, 14, 15, 16 })
        set (54, ("StepLevel" + juce::String (step)).toRawUTF8(), 0.485);
    for (int step = 11; step <= 16; ++step)
        set (55, ("StepLevel" + juce::String (step)).toRawUTF8(), 0.515);

    set (56, "NoiseType", 0); set (56, "FilterType", 0); set (56, "FilterFreq", 0); set (56, "FilterRes", 0.1);

    const double sweeps[] = { 0.49, 0.5, 0.48 }, rates[] = { 0.51, 0.49, 0.49 };
    // Three groups of eleven ids start at 59, 70 and 81, each in the order named on the base line;
    // only the third group (s == 2) gets a reverb LowCut of 0.03.
    for (int s = 0; s < 3; ++s)
    {
        const int base = 59 + 11 * s;   // Phaser, Reverb, Echo, DoubleEcho, PingPongEcho, Chorus, Panner, BucketDelay, TubeDistortion
        set (base, "LfoShape", 0); set (base, "Resonance", 0); set (base, "NumStages", 0.4); set (base, "HostSync", 0);
        set (base, "SweepStart", sweeps[s]); set (base, "Rate", rates[s]);

        set (base + 1, "Predelay", 0); set (base + 1, "Diffuse", 0); set (base + 1, "HighCut", 1);
        set (base + 1, "InputLowCut", 0); set (base + 1, "InputHighCut", 1); set (base + 1, "LowCut", s == 2 ? 0.03 : 0.0);

        for (const int echo : { base + 2, base + 3, base + 4 })
        {
            set (echo, "LowCut", 0); set (echo, "HighCut", 1); set (echo, "HostSync", 0);
        }
        set (base + 5, "HostSync", 0); set (base + 5, "Feedback", 0); set (base + 5, "DelayTime", 0); set (base + 5, "Spread", 0);
        set (base + 7, "DelayTime", 1); set (base + 7, "HostSync", 0);
        set (base + 8, "LowCut", 0.49);
    }
    // Single modules inside those groups follow: 82 is 81 + 1, the third reverb, while 62 is 59 +
    // 3, 66 is 59 + 7 and 89 is 81 + 8.
    set (82, "Size", 0.49); set (82, "OutputVol", 0.61);
    set (62, "Time1", 0.22); set (62, "Feedback", 0.47);
    set (66, "InputMix", 0.42); set (66, "Feedback", 0.96); set (66, "OutputVol", 0.49);
    set (77, "Feedback", 0); set (77, "OutputVol", 0.49);
    set (88, "Feedback", 0);
    set (67, "InputMix", 0.51); set (67, "Crunch", 0.66); set (67, "HighCut", 0.7);
    set (78, "InputMix", 0.49); set (78, "HighCut", 0.71);
    set (89, "HighCut", 0.98);

    set (92, "VoicePolyphony", 5.0 / 31.0);
    for (const char* name : { "UnisonOn", "NumUnisonVoices", "GlobalDetune", "MonoModeLegato", "NoteStealingAlgo", "EconMode", "TimelineSync" })
        set (92, name, 0);
    set (92, "PresetBpm", 120);
    set (92, "ExternHostSync", 1);
    for (const char* name : { "Pattern", "Sync", "Center", "PushDrag", "Enabled", "Mode", "Hold" })
        set (93, name, 0);
    set (93, "NoteLength", 0.51);
    for (const char* name : { "MidiReceiveChannel", "MasterTune", "OSCReceivePort", "OSCOn", "AppleRemoteOn" })
        set (94, name, 0);
    return v;
}
} // namespace

TEST (BlankPreset, IsStoredAsAnEnvelopeOfAPresetDocument)
{
    // More than 10 bytes rules out an empty blob or one holding no more than the 8-byte header.
    const auto& blob = blankpreset::getBlob();
    ASSERT_GT (blob.getSize(), 10u);
    const auto document = readXmlBlob (blob.getData(), (int) blob.getSize());
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), "Orvane_Preset");

    auto* info = document->getChildByName ("info");
    ASSERT_NE (info, nullptr);
    EXPECT_EQ (info->getStringAttribute ("name"), "blank");
    EXPECT_EQ (info->getStringAttribute ("version"), "2.0");
    EXPECT_EQ (info->getNumChildElements(), 0);
    EXPECT_EQ (info->getStringAttribute ("UID").length(), 32);
    EXPECT_EQ (document->getChildByName ("map"), nullptr);

    // Decoding twice gives the same document.
    EXPECT_TRUE (document->isEquivalentTo (OrvanePresetManager::createBlankPresetDocument().get(), false));
}

TEST (BlankPreset, GivesAFreshEngineItsDocumentedSound)
{
    FreshLibrary fresh;
    auto& library = fresh.library;
    // Index 640 is set to 1 before loading, so the later check for 0 proves the load resets it
    // instead of keeping the earlier value.
    library.set (640, 1.0f);

    const auto result = library.load (*OrvanePresetManager::createBlankPresetDocument());
    ASSERT_TRUE (result.applied);
    EXPECT_EQ (result.dropped, 0);
    EXPECT_EQ (result.clamped, 0);

    const auto expected = blankValues();
    // Each index maps to a module id and an index within the module, which the module's type turns
    // into a parameter name; that pair is the blankValues key, and a miss means 0.5.
    for (int index = 0; index < 649; ++index)
    {
        const auto where = getModuleParameterOfIndex (index);
        const auto name = getModuleParameterName (getModuleTypeOfModuleId (where.moduleId), where.indexInModule);
        const auto found = expected.find ({ where.moduleId, name });
        const float value = found != expected.end() ? found->second : 0.5f;
        EXPECT_FLOAT_EQ (library.value (index), value) << "module " << where.moduleId << " " << name;
    }
    // Exact checks on top of the loop: 640 must end at 0 after the 1 set above.
    EXPECT_EQ (library.value (640), 0.0f);
    EXPECT_EQ (library.value (637), 120.0f);

    // Every documented value names a real parameter.
    for (const auto& [key, value] : expected)
        EXPECT_GE (parameterOf (key.first, key.second.toRawUTF8()), 0) << key.first << " " << key.second;

    struct SlotExpectation { int slot, alternative; bool on; };
    const SlotExpectation slots[] = {
        { 1, 2, true }, { 2, 0, false }, { 3, 0, false }, { 4, 0, false }, { 5, 0, false }, { 6, 0, false },
        { 7, 0, true }, { 8, 0, false }, { 9, 1, false }, { 10, 0, true }, { 11, 0, true }, { 12, 0, false },
        { 13, 1, false }, { 14, 1, false }, { 15, 2, false }, { 16, 0, true }, { 17, 0, false }, { 18, 0, false },
        { 19, 0, false }, { 20, 0, true }, { 21, 0, true }
    };
    for (const auto& s : slots)
    {
        EXPECT_EQ (library->getSlotKind (s.slot), s.alternative) << s.slot;
        EXPECT_EQ (library->getSlotState (s.slot), s.on) << s.slot;
    }

    const std::vector<ConnectionState> connectionsExpected {
        { 2, 0, 41, 1, 0, 1.0f }, { 1, 0, 15, 0, 0, 1.0f }, { 1, 0, 12, 0, 0, 1.0f },
        { 1, 0, 13, 0, 0, 1.0f }, { 1, 0, 14, 0, 0, 1.0f }, { 1, 0, 42, 0, 0, 1.0f }
    };
    // Compared as whole vectors, so the six connections must also come in this order.
    EXPECT_EQ (connections (library.engine()), connectionsExpected);
}

TEST (BlankPreset, CapturedAgainItAppliesWithoutDrops)
{
    FreshLibrary fresh;
    auto& library = fresh.library;
    library.load (*OrvanePresetManager::createBlankPresetDocument());

    // An empty entry and a fresh Orvane_Preset element receive the state the blank preset left.
    ZEKPresetEntry record;
    juce::XmlElement captured ("Orvane_Preset");
    ASSERT_TRUE (library->buildPresetXml (record, captured));

    // The state before reloading is the reference; loading the capture must leave it unchanged,
    // and on failure describeDifference names what moved.
    const auto before = capture (library);
    const auto result = library.load (captured);
    EXPECT_EQ (result.dropped, 0);
    EXPECT_EQ (result.clamped, 0);
    EXPECT_TRUE (capture (library) == before) << describeDifference (capture (library), before);
}
} // namespace blank_preset_test
