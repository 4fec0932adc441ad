/*
 * Tests how the preset library applies a parsed preset document: slot configurations, modulation
 * connections, module parameter values and snapshot references. Each test builds the document's
 * children with the small string helpers below, loads them into a fresh library and checks the
 * returned counts (applied, dropped, clamped) against slot kinds and states, parameter values, the
 * engine's connection records and the recorded listener calls. The fixture attaches its recording
 * listeners in its constructor, so the calls made by the first load are captured too. Order inside
 * a document matters: a slot with an unknown name ends its configuration, and within a connection
 * a later end of the same tag replaces an earlier one.
 */
#include "framework/ModuleNames.h"
#include "tests/presets/PresetTestSupport.h"

#include <gtest/gtest.h>

namespace preset_apply_test
{
using namespace presettest;

namespace
{
// Builds one self-closing slot element. A null argument leaves that attribute out, which is how
// the tests express a missing name, kind or state; an empty string still writes the attribute with
// an empty value.
juce::String slot (const char* name, const char* kind, const char* state)
{
    juce::String text ("<slot");
    if (name != nullptr)
        text << " name=\"" << name << "\"";
    if (kind != nullptr)
        text << " kind=\"" << kind << "\"";
    if (state != nullptr)
        text << " state=\"" << state << "\"";
    return text + "/>";
}

// Wraps a source and a dest element in a connection. The amount defaults to "1"; passing nullptr
// omits the attribute, and the library then records an amount of 0.0 (see
// ConnectionsTakeTheirAmountAndNeedBothEnds).
juce::String connection (const juce::String& source, const juce::String& dest, const char* amount = "1")
{
    juce::String text ("<connection");
    if (amount != nullptr)
        text << " amount=\"" << amount << "\"";
    return text + ">" + source + dest + "</connection>";
}

// Builds a source or dest end, with the tag choosing which one. The zone argument is written as
// the slot attribute. Because number is an int, malformed numbers can only be tested through pin,
// zone or hand-written module text.
juce::String end (const char* tag, const char* name, const char* type, int number, const char* pin, const char* zone = nullptr)
{
    juce::String text;
    text << "<" << tag << " name=\"" << name << "\" type=\"" << type << "\" number=\"" << number << "\"";
    if (pin != nullptr)
        text << " pin=\"" << pin << "\"";
    if (zone != nullptr)
        text << " slot=\"" << zone << "\"";
    return text + "/>";
}

class PresetApply : public ::testing::Test
{
protected:
    // Listeners are attached before any load, so the recorded calls include everything the first
    // load triggers. library-> reaches the underlying manager, while library. uses the Library
    // wrapper's own methods.
    PresetApply() { library->addSlotListener (&slots); library->addListener (&presetListener); }

    PresetApplyResult load (const juce::String& children)
    {
        // The parsed document is held here until library.load has returned.
        auto document = presetDocument (children);
        return library.load (*document);
    }

    // fresh must be declared before library, because members are initialised in declaration order
    // and library binds to fresh.library.
    FreshLibrary fresh;
    Library& library = fresh.library;
    RecordingSlotListener slots;
    RecordingPresetListener presetListener;
};
} // namespace

TEST_F (PresetApply, ASlotTakesItsKindAndStateAndTellsTheListeners)
{
    const auto result = load ("<configuration>" + slot ("OSC2", "WavetableOscillator", "1") + "</configuration>");
    EXPECT_TRUE (result.applied);
    EXPECT_EQ (result.dropped, 0);

    // Only id 8 of the three ids checked turns on.
    EXPECT_TRUE (library.isActive (8));
    EXPECT_FALSE (library.isActive (12));
    EXPECT_FALSE (library.isActive (16));
    // Exactly one slot notification is expected: slot 2, kind 1, state on.
    EXPECT_EQ (slots.calls, (std::vector<RecordingSlotListener::Call> { { 2, 1, true } }));
    EXPECT_EQ (library->getSlotKind (2), 1);
    EXPECT_TRUE (library->getSlotState (2));
}

TEST_F (PresetApply, StateTexts)
{
    // Texts that count as on: leading spaces are skipped and case is ignored, so " t", "T", "y"
    // and "Yes" are on. "0", the empty string, a missing attribute, "false" and "on" are all off.
    const std::pair<const char*, bool> cases[] = {
        { "1", true }, { " t", true }, { "Yes", true }, { "y", true }, { "T", true }, { "0", false },
        { "", false }, { nullptr, false }, { "false", false }, { "on", false }
    };
    for (const auto& [text, on] : cases)
    {
        // Each case starts from the opposite of its expected state, so a load that changed nothing
        // would fail the check.
        library->setSlotState (8, ! on);
        load ("<configuration>" + slot ("INSERTFX1", "OverDrive", text) + "</configuration>");
        EXPECT_EQ (library->getSlotState (8), on) << (text == nullptr ? "(missing)" : text);
        // Ids 22 and 28 follow the state in opposite directions.
        EXPECT_EQ (library.isActive (22), on);
        EXPECT_EQ (library.isActive (28), ! on);
    }
}

TEST_F (PresetApply, ASlotWithoutAKnownNameEndsItsConfiguration)
{
    // The nameless slot ends the first configuration, so OSC3 is never applied. dropped is 2: the
    // nameless slot plus OSC3. The second configuration starts afresh, and OSC4 is applied.
    const auto result = load ("<configuration>" + slot ("OSC1", "VPSOscillator", "1") + slot (nullptr, "AnalogOscillator", "1")
                              + slot ("OSC3", "VPSOscillator", "1") + "</configuration>"
                              + "<configuration>" + slot ("OSC4", "WavetableOscillator", "1") + "</configuration>");
    EXPECT_EQ (result.dropped, 2);
    EXPECT_EQ (library->getSlotKind (1), 2);
    // Slot 3 was never reached, so it keeps kind 0 and stays off.
    EXPECT_FALSE (library->getSlotState (3));
    EXPECT_EQ (library->getSlotKind (3), 0);
    EXPECT_EQ (library->getSlotKind (4), 1);
    EXPECT_EQ (slots.calls, (std::vector<RecordingSlotListener::Call> { { 1, 2, true }, { 4, 1, true } }));

    // Rejected names include the lower-case "osc1", so slot names are matched case-sensitively.
    // Each rejected name also ends its configuration, so the following OSC1 is dropped too (2 in
    // all). Slot 1 keeps kind 2 from the first load.
    for (const char* name : { "MIXER", "osc1", "VCA", "" })
    {
        const auto r = load ("<configuration>" + slot (name, "Mixer", "1") + slot ("OSC1", "AnalogOscillator", "0") + "</configuration>");
        EXPECT_EQ (r.dropped, 2) << name;
        EXPECT_EQ (library->getSlotKind (1), 2) << name;
    }
}

TEST_F (PresetApply, AnUnknownKindKeepsTheAlternativeButTakesTheState)
{
    // Slot 2 starts at kind 1, and the notification that setting it produced is cleared.
    library->setSlotKind (2, 1);
    slots.calls.clear();

    // Lower-case "analogoscillator" is refused like any other unknown kind. Each load counts one
    // drop, still applies the state, and notifies with the old kind 1.
    for (const char* kind : { "Noise", "", "analogoscillator", "Nonsense" })
    {
        const auto result = load ("<configuration>" + slot ("OSC2", kind, "1") + "</configuration>");
        EXPECT_EQ (result.dropped, 1) << kind;
        EXPECT_EQ (library->getSlotKind (2), 1);
        EXPECT_TRUE (library.isActive (8));
        EXPECT_EQ (slots.calls.back(), (RecordingSlotListener::Call { 2, 1, true }));
    }

    // A missing kind is dropped, but the state is still applied to slot 5.
    const auto missing = load ("<configuration>" + slot ("NOISE", nullptr, "1") + "</configuration>");
    EXPECT_EQ (missing.dropped, 1);
    EXPECT_TRUE (library->getSlotState (5));
}

TEST_F (PresetApply, SourcePinsAreLimitedByTheSourceType)
{
    // pinAdded is the source output the engine records, and clamped is the count the result
    // reports. A pin the source type lacks becomes output 0 and counts as clamped: KeyboardFollow
    // pin 2 gives 0 with clamped 1, while pins 1 and 3 are kept. A missing pin gives 0 without
    // counting. Negative or very large pins are dropped instead (next test).
    struct Case { const char* source; const char* type; int number; const char* pin; int pinAdded; int clamped; };
    const Case cases[] = {
        { "KeyboardFollow", "Voice", 1, "2", 0, 1 }, { "KeyboardFollow", "Voice", 1, "3", 3, 0 },
        { "KeyboardFollow", "Voice", 1, "1", 1, 0 }, { "AdsrEnvelope", "Voice", 1, "1", 0, 1 },
        { "VPSOscillator", "Voice", 1, "1", 1, 0 }, { "WavetableLfo", "ProgramVoice", 2, "5", 0, 1 },
        { "KeyboardFollow", "Voice", 1, nullptr, 0, 0 }
    };
    for (const auto& c : cases)
    {
        const auto result = load (connection (end ("source", c.source, c.type, c.number, c.pin),
                                              end ("dest", "Vca", "Voice", 1, "1", "0")));
        // The size stays 1 across iterations, so each load replaces the engine's connections
        // rather than adding to them. The ASSERT stops before [0] is read on an empty list.
        ASSERT_EQ (library.engine().getConnectionRecords().size(), 1) << c.source << c.pin;
        EXPECT_EQ (library.engine().getConnectionRecords()[0]->requestedSourceOutput, c.pinAdded) << c.source;
        EXPECT_EQ (result.clamped, c.clamped) << c.source;
        EXPECT_EQ (result.dropped, 0);
    }
}

TEST_F (PresetApply, ConnectionsTakeTheirAmountAndNeedBothEnds)
{
    // Without an amount attribute the connection is kept with amount 0.0, and a dest without a
    // slot attribute lands in slot 0.
    auto result = load (connection (end ("source", "AdsrEnvelope", "Voice", 1, "0"), end ("dest", "Vca", "Voice", 1, "1"), nullptr));
    ASSERT_EQ (library.engine().getConnectionRecords().size(), 1);
    EXPECT_EQ (library.engine().getConnectionRecords()[0]->amount, 0.0f);
    EXPECT_EQ (library.engine().getConnectionRecords()[0]->slot, 0);
    EXPECT_EQ (result.dropped, 0);

    // Each of these connections has only one end, so both are dropped and nothing is added.
    result = load ("<connection amount=\"1\">" + end ("source", "AdsrEnvelope", "Voice", 1, "0") + "</connection>"
                   + "<connection amount=\"1\">" + end ("dest", "Vca", "Voice", 1, "1") + "</connection>");
    EXPECT_TRUE (library.engine().getConnectionRecords().isEmpty());
    EXPECT_EQ (result.dropped, 2);

    // A later child of the same tag replaces an earlier one; other children are passed over.
    result = load ("<connection amount=\"0.5\">" + end ("source", "Nonsense", "Voice", 1, "0")
                   + "<other/>" + end ("source", "AdsrEnvelope", "Voice", 2, "0")
                   + end ("dest", "Vca", "Voice", 1, "1", "2") + "</connection>");
    // One connection survives, built from the later AdsrEnvelope source and the 0.5 amount.
    EXPECT_EQ (connections (library.engine()), (std::vector<ConnectionState> { { 3, 0, 41, 1, 2, 0.5f } }));
}

TEST_F (PresetApply, HostileConnectionsAreDroppedAndAmountsLimited)
{
    const auto good = end ("source", "AdsrEnvelope", "Voice", 1, "0");
    const auto vca = end ("dest", "Vca", "Voice", 1, "1", "0");

    struct Case { juce::String text; int dropped; int clamped; int added; };
    // Unknown names, number 6, a lower-case type, out-of-range pins and slots, "nan" and "inf" all
    // drop the connection. "1e30", "-2" and the unparseable "abc" are kept but counted as clamped.
    // A second envelope feeding the same dest and slot is dropped, while the first one stays.
    const Case cases[] = {
        { connection (end ("source", "Nonsense", "Voice", 1, "0"), vca), 1, 0, 0 },
        { connection (end ("source", "AdsrEnvelope", "Voice", 6, "0"), vca), 1, 0, 0 },
        { connection (end ("source", "AdsrEnvelope", "voice", 1, "0"), vca), 1, 0, 0 },
        { connection (end ("source", "VPSOscillator", "Voice", 1, "-1"), vca), 1, 0, 0 },
        { connection (end ("source", "VPSOscillator", "Voice", 1, "99"), vca), 1, 0, 0 },
        { connection (end ("source", "VPSOscillator", "Voice", 1, "2147483647"), vca), 1, 0, 0 },
        { connection (good, end ("dest", "Vca", "Voice", 1, "-1", "0")), 1, 0, 0 },
        { connection (good, end ("dest", "Vca", "Voice", 1, "99", "0")), 1, 0, 0 },
        { connection (good, end ("dest", "Vca", "Voice", 1, "1", "3")), 1, 0, 0 },
        { connection (good, end ("dest", "Vca", "Voice", 1, "1", "-1")), 1, 0, 0 },
        { connection (good, vca, "nan"), 1, 0, 0 },
        { connection (good, vca, "inf"), 1, 0, 0 },
        { connection (good, vca, "1e30"), 0, 1, 1 },
        { connection (good, vca, "-2"), 0, 1, 1 },
        { connection (good, vca, "abc"), 0, 1, 1 },
        { connection (good, vca) + connection (end ("source", "AdsrEnvelope", "Voice", 2, "0"), vca), 1, 0, 1 },
        // An effect-voice source cannot reach a note-voice input.
        { connection (end ("source", "Reverb", "ProgramEffect", 1, "0"), vca), 1, 0, 0 }
    };

    for (const auto& c : cases)
    {
        const auto result = load (c.text);
        // applied stays true even when every connection is dropped; drops are counted rather than
        // failing the load.
        EXPECT_TRUE (result.applied);
        EXPECT_EQ (result.dropped, c.dropped) << c.text;
        EXPECT_EQ (result.clamped, c.clamped) << c.text;
        ASSERT_EQ (library.engine().getConnectionRecords().size(), c.added) << c.text;
        // Every kept amount must lie within [-1, 1], including the clamped ones.
        for (const auto* record : library.engine().getConnectionRecords())
        {
            EXPECT_GE (record->amount, -1.0f);
            EXPECT_LE (record->amount, 1.0f);
        }
    }
}

TEST_F (PresetApply, ModulesSetTheirValuesAndClearTheSnapshotMark)
{
    // The first alternative of slot model 11 is marked as using a snapshot, so the test can show
    // that usesubpreset="0" clears both the mark and the name.
    auto* envelope = library->getSlotModel (11)->alternatives[0];
    envelope->usesSnapshot = true;
    envelope->snapshotName = "Bright";

    const auto result = load ("<module name=\"AdsrEnvelope\" type=\"Voice\" number=\"1\" usesubpreset=\"0\" Attack=\"0.125\"/>"
                              "<module name=\"Reverb\" type=\"ProgramEffect\" number=\"3\" Size=\"0.75\"/>"
                              "<module name=\"InputBus\" type=\"Voice\" number=\"1\"/>");
    EXPECT_EQ (result.dropped, 0);
    EXPECT_EQ (library.value (3), 0.125f);
    EXPECT_EQ (library.value (4), 0.5f);   // Voice default
    EXPECT_EQ (library.value (parameterOf (82, "Size")), 0.75f);
    // InputMix was not named in the element and reads 0.0 after the load.
    EXPECT_EQ (library.value (parameterOf (82, "InputMix")), 0.0f);
    EXPECT_FALSE (envelope->usesSnapshot);
    EXPECT_TRUE (envelope->snapshotName.isEmpty());
}

TEST_F (PresetApply, ModulesThatNameNoModuleAreDropped)
{
    // Value 3 is preset to 0.25, so the final check shows that none of the dropped modules wrote
    // Attack.
    library.set (3, 0.25f);
    // Numbers start at 1, 7 names no envelope, "x" and the empty string are not numbers, and
    // 2147483648 exceeds the int range; each one is dropped.
    const char* numbers[] = { "0", "-1", "7", "x", "2147483648", "" };
    for (const char* number : numbers)
    {
        const auto result = load (juce::String ("<module name=\"AdsrEnvelope\" type=\"Voice\" number=\"") + number + "\" Attack=\"1\"/>");
        EXPECT_EQ (result.dropped, 1) << number;
    }
    // A lower-case type, an unknown name and a missing name each drop the module.
    for (const char* module : { "<module name=\"AdsrEnvelope\" type=\"voice\" number=\"1\" Attack=\"1\"/>",
                                "<module name=\"Nonsense\" type=\"Voice\" number=\"1\" Attack=\"1\"/>",
                                "<module type=\"Voice\" number=\"1\" Attack=\"1\"/>" })
        EXPECT_EQ (load (module).dropped, 1) << module;
    EXPECT_EQ (library.value (3), 0.25f);
}

TEST_F (PresetApply, ADocumentCannotTurnOnTheTestTone)
{
    // The whole module is refused, so value 649 stays 0.0.
    const auto result = load ("<module name=\"GlobalConfigurationUnSaved\" type=\"Synthesizer\" number=\"1\" TestTone440On=\"1\"/>");
    EXPECT_EQ (result.dropped, 1);
    EXPECT_EQ (library.value (649), 0.0f);
}

TEST_F (PresetApply, SnapshotReferences)
{
    // A snapshot file holding two envelope elements: two entries named Twin.
    FreshLibrary other;
    writeBlobFile (other.root / "SubPresets/Twin.oxf",
                   "<Orvane_Snapshot><module name=\"AdsrEnvelope\" Attack=\"0.25\"/>"
                   "<module name=\"AdsrEnvelope\" Attack=\"0.75\"/></Orvane_Snapshot>");
    Library withSnapshots (other.root.getFile());
    // Both entries in the file are listed under the same name.
    ASSERT_EQ (withSnapshots->getSnapshotList (ModuleType::AdsrEnvelope).size(), 2);
    RecordingPresetListener listener;
    withSnapshots->addListener (&listener);

    // Value 3 is set to 0.5, so the missing reference can be shown to change nothing.
    withSnapshots.set (3, 0.5f);
    auto document = presetDocument ("<module name=\"AdsrEnvelope\" type=\"Voice\" number=\"1\" usesubpreset=\"1\" subpresetname=\"Missing\"/>");
    auto result = withSnapshots.load (*document);
    EXPECT_EQ (result.dropped, 1);
    EXPECT_EQ (withSnapshots.value (3), 0.5f);
    EXPECT_TRUE (listener.calls.empty());

    document = presetDocument ("<module name=\"AdsrEnvelope\" type=\"Voice\" number=\"1\" usesubpreset=\"1\" subpresetname=\"Twin\"/>");
    result = withSnapshots.load (*document);
    EXPECT_EQ (result.dropped, 0);
    // Attack ends at 0.75, the later of the two same-named entries. Value 4 stays at 0.5 because
    // the snapshot sets only Attack.
    EXPECT_EQ (withSnapshots.value (3), 0.75f);
    EXPECT_EQ (withSnapshots.value (4), 0.5f);
    auto* alternative = withSnapshots->getSlotModel (11)->alternatives[0];
    EXPECT_TRUE (alternative->usesSnapshot);
    EXPECT_EQ (alternative->snapshotName, "Twin");
    // The load produces a single listener call, snapshotChanged with 2.
    EXPECT_EQ (listener.calls, (std::vector<std::pair<int, int>> { { PresetLibraryCode::snapshotChanged, 2 } }));

    // A module that is no slot's alternative has no snapshot to use.
    document = presetDocument ("<module name=\"KeyboardFollow\" type=\"ProgramVoice\" number=\"1\" usesubpreset=\"1\" subpresetname=\"Twin\"/>");
    EXPECT_EQ (withSnapshots.load (*document).dropped, 1);
}

TEST_F (PresetApply, AnotherRootChangesNothing)
{
    // A connection is added so that the capture covers engine state as well.
    library.engine().addConnection (library.id (2), 0, library.id (41), 1, 0, 0.5f);
    const auto before = capture (library);

    // The snapshot root, a near miss with a trailing underscore and other names are all refused.
    // applyPresetXml is called directly, so the wrapper's root is not added.
    for (const char* root : { "Orvane_Snapshot", "stateinfo", "Orvane_Preset_", "preset" })
    {
        auto document = parse (juce::String ("<") + root + "><configuration>" + slot ("OSC1", "VPSOscillator", "1")
                               + "</configuration><module name=\"AdsrEnvelope\" type=\"Voice\" number=\"1\" Attack=\"1\"/></"
                               + root + ">");
        const auto result = library->applyPresetXml (*document);
        EXPECT_FALSE (result.applied) << root;
        EXPECT_TRUE (capture (library) == before) << root << describeDifference (capture (library), before);
    }
    // The refused documents produced no slot notifications.
    EXPECT_TRUE (slots.calls.empty());

    // Tags are compared without regard to case.
    auto lower = parse ("<orvane_preset><CONFIGURATION><Slot name=\"OSC1\" kind=\"VPSOscillator\" state=\"1\"/></CONFIGURATION></orvane_preset>");
    // A lower-case root with CONFIGURATION and Slot tags is still applied, and slot 1 takes kind
    // 2.
    EXPECT_TRUE (library->applyPresetXml (*lower).applied);
    EXPECT_EQ (library->getSlotKind (1), 2);
}
} // namespace preset_apply_test
