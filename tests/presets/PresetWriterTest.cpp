/*
 * Checks what the preset manager writes: buildPresetXml's child order, the info element and its
 * tags, the configuration slots, the forms a module element takes, mappings, connections, and the
 * text form of real numbers, plus writePresetFile's placement of .op2 files and its refusals. The
 * helpers read attributes and children in document order, so each test compares exact order and
 * not just content. The fixture owns a library over a fresh temporary root and one ZEKPresetEntry
 * that each test fills in before building.
 */
#include "engine/SynthesizerSound.h"
#include "framework/ModuleConfig.h"
#include "framework/ModuleIdTable.h"
#include "framework/ModuleParameterNames.h"
#include "presets/PresetFiles.h"
#include "tests/presets/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace preset_writer_test
{
using namespace presettest;

namespace
{
// Names in the order they appear on the element.
juce::StringArray attributeNames (const juce::XmlElement& element)
{
    juce::StringArray names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));
    return names;
}

juce::StringArray childTags (const juce::XmlElement& element)
{
    juce::StringArray tags;
    for (auto* child : element.getChildIterator())
        tags.add (child->getTagName());
    return tags;
}

// Pointers into the element's children, in document order; they stay valid only while the element
// lives.
std::vector<juce::XmlElement*> childrenTagged (const juce::XmlElement& element, const char* tag)
{
    std::vector<juce::XmlElement*> found;
    for (auto* child : element.getChildIterator())
        if (child->getTagName() == tag)
            found.push_back (child);
    return found;
}

class PresetWriter : public ::testing::Test
{
protected:
    std::unique_ptr<juce::XmlElement> build (const ZEKPresetEntry& record)
    {
        auto element = std::make_unique<juce::XmlElement> ("Orvane_Preset");
        // A failed build is reported but the element is still returned, so later checks report on
        // whatever it holds.
        EXPECT_TRUE (library->buildPresetXml (record, *element));
        return element;
    }

    juce::XmlElement* module (juce::XmlElement& document, int moduleId)
    {
        // Takes the moduleId-th "module" child, which relies on modules being written in
        // ModuleIdTable order, as ChildrenInTheirOrder checks; an id past the last module is not
        // checked.
        return childrenTagged (document, "module")[(size_t) moduleId];
    }

    FreshLibrary fresh;
    Library& library = fresh.library;
    ZEKPresetEntry record;
};
} // namespace

TEST_F (PresetWriter, ChildrenInTheirOrder)
{
    auto& engine = library.engine();
    engine.addConnection (library.id (2), 0, library.id (41), 1, 0, 1.0f);
    engine.addConnection (library.id (1), 0, library.id (15), 0, 0, 0.5f);
    record.addCCMapping (3, 20, 0.0f, 1.0f);
    record.addCCMapping (637, 21, 0.0f, 1.0f);

    const auto document = build (record);
    juce::StringArray expected { "info", "configuration" };
    // Fixed order: info, configuration, 95 module elements (ids 0..94), then connections, then
    // maps, each in the order added.
    for (int id = 0; id < 95; ++id)
        expected.add ("module");
    expected.addArray ({ "connection", "connection", "map", "map" });
    EXPECT_EQ (childTags (*document), expected);

    const auto modules = childrenTagged (*document, "module");
    for (int id = 0; id < 95; ++id)
    {
        const auto& row = ModuleIdTable[id];
        EXPECT_EQ (modules[(size_t) id]->getStringAttribute ("name"), ModuleTypeNames[row.moduleType]) << id;
        EXPECT_EQ (modules[(size_t) id]->getStringAttribute ("type"), ProgramTypeNames[row.programType]) << id;
        EXPECT_EQ (modules[(size_t) id]->getStringAttribute ("number"), juce::String (row.instance)) << id;
    }

    const auto connectionElements = childrenTagged (*document, "connection");
    // Connections appear in the order they were added: the first, into module 41, has a dest named
    // "Vca".
    EXPECT_EQ (connectionElements[0]->getChildByAttribute ("name", "Vca")->getTagName(), "dest");
    EXPECT_EQ (connectionElements[1]->getChildByAttribute ("name", "VPSOscillator")->getTagName(), "dest");

    const auto maps = childrenTagged (*document, "map");
    EXPECT_EQ (maps[0]->getStringAttribute ("cc"), "20");
    EXPECT_EQ (maps[1]->getStringAttribute ("cc"), "21");
}

TEST_F (PresetWriter, InfoAttributesAndTags)
{
    record.name = "Soft";
    record.version = "1.0";
    record.author = "Someone";
    record.note = "A <note> & \"quotes\"";
    record.tags = { "pad", "favorites", "fx sounds" };

    const auto document = build (record);
    auto* info = document->getChildByName ("info");
    ASSERT_NE (info, nullptr);
    EXPECT_EQ (attributeNames (*info), (juce::StringArray { "name", "UID", "version", "Author", "Note" }));
    EXPECT_EQ (info->getStringAttribute ("name"), "Soft");
    EXPECT_EQ (info->getStringAttribute ("version"), "1.0");
    EXPECT_EQ (info->getStringAttribute ("Note"), record.note);

    const auto uid = info->getStringAttribute ("UID");
    // The UID is written as 32 lowercase hex digits without dashes and reads back as record.uid.
    EXPECT_EQ (uid.length(), 32);
    EXPECT_TRUE (uid.containsOnly ("0123456789abcdef")) << uid;
    EXPECT_EQ (juce::Uuid (uid), record.uid);

    const auto tags = childrenTagged (*info, "characteristics");
    ASSERT_EQ (tags.size(), 3u);
    for (size_t i = 0; i < tags.size(); ++i)
    {
        EXPECT_EQ (attributeNames (*tags[i]), (juce::StringArray { "filter" }));
        EXPECT_EQ (tags[i]->getStringAttribute ("filter"), record.tags[(int) i]);
    }

    // With no tags the info element gets no children.
    record.tags.clear();
    EXPECT_EQ (build (record)->getChildByName ("info")->getNumChildElements(), 0);
}

TEST_F (PresetWriter, SeventeenSlotsInOrderWithTheirKindsAndStates)
{
    // Kinds and states are changed on a few slots only; every other slot must still be written
    // with its default kind and state 0.
    library->setSlotKind (2, 1);
    library->setSlotState (2, true);
    library->setSlotKind (9, 7);
    library->setSlotKind (15, 2);
    library->setSlotState (15, true);
    library->setSlotKind (19, 8);
    library->setSlotState (5, true);

    const auto document = build (record);
    auto* configuration = document->getChildByName ("configuration");
    ASSERT_NE (configuration, nullptr);
    EXPECT_EQ (configuration->getNumAttributes(), 0);

    struct Expected { const char* name; const char* kind; int state; };
    const Expected expected[] = {
        { "OSC1", "AnalogOscillator", 0 }, { "OSC2", "WavetableOscillator", 1 }, { "OSC3", "AnalogOscillator", 0 },
        { "OSC4", "AnalogOscillator", 0 }, { "NOISE", "Noise", 1 }, { "FEEDBACK", "Feedback", 0 },
        { "INSERTFX1", "MouthFilter", 0 }, { "INSERTFX2", "RingMod", 0 }, { "FILTER", "SingleFilter", 0 },
        { "MODULATION1", "AdsrEnvelope", 0 }, { "MODULATION2", "AdsrEnvelope", 0 }, { "MODULATION3", "AdsrEnvelope", 0 },
        { "MODULATION4", "AdsrEnvelope", 0 }, { "MODULATION5", "Sequencer", 1 }, { "MASTERFX1", "Phaser", 0 },
        { "MASTERFX2", "Phaser", 0 }, { "MASTERFX3", "TubeDistortion", 0 }
    };

    const auto slots = childrenTagged (*configuration, "slot");
    // Exactly 17 slot elements, in the order of the table above, each with only name, kind and
    // state.
    ASSERT_EQ (slots.size(), 17u);
    for (size_t i = 0; i < slots.size(); ++i)
    {
        EXPECT_EQ (attributeNames (*slots[i]), (juce::StringArray { "name", "kind", "state" }));
        EXPECT_EQ (slots[i]->getStringAttribute ("name"), expected[i].name);
        EXPECT_EQ (slots[i]->getStringAttribute ("kind"), expected[i].kind) << expected[i].name;
        EXPECT_EQ (slots[i]->getStringAttribute ("state"), juce::String (expected[i].state)) << expected[i].name;
    }
}

TEST_F (PresetWriter, TheFourModuleForms)
{
    // A mark on an alternative that is not current, and one on a current one.
    library->getSlotModel (1)->alternatives[2]->usesSnapshot = true;
    library->getSlotModel (1)->alternatives[2]->snapshotName = "Glassy";
    library->getSlotModel (11)->alternatives[0]->usesSnapshot = true;
    library->getSlotModel (11)->alternatives[0]->snapshotName = "Bright";

    auto document = build (record);

    // Modules with only name, type and number: no snapshot flag and no values.
    for (const int id : { 0, 28, 31, 40, 43, 44, 57, 58, 68, 69, 79, 80, 90, 91 })
        EXPECT_EQ (attributeNames (*module (*document, id)), (juce::StringArray { "name", "type", "number" })) << id;

    // Modules 92..94 write name, type and number followed by every parameter of their type, with
    // no usesubpreset attribute.
    for (const int id : { 92, 93, 94 })
    {
        const int type = ModuleIdTable[id].moduleType;
        juce::StringArray expected { "name", "type", "number" };
        for (int i = 0; i < getModuleParameterCount (type); ++i)
            expected.add (getModuleParameterName (type, i));
        EXPECT_EQ (attributeNames (*module (*document, id)), expected) << id;
    }

    auto* programKeyboard = module (*document, 45);
    EXPECT_EQ (programKeyboard->getStringAttribute ("usesubpreset"), "0");
    // Program keyboard: name, type, number and usesubpreset, then its 23 values, with usesubpreset
    // as the fourth attribute.
    EXPECT_EQ (programKeyboard->getNumAttributes(), 4 + 23);
    EXPECT_EQ (programKeyboard->getAttributeName (3), "usesubpreset");

    // The mark on slot 1's alternative 2 shows on module 15 as usesubpreset 1 plus the snapshot
    // name, with no values written.
    EXPECT_EQ (attributeNames (*module (*document, 15)),
               (juce::StringArray { "name", "type", "number", "usesubpreset", "subpresetname" }));
    EXPECT_EQ (module (*document, 15)->getStringAttribute ("usesubpreset"), "1");
    EXPECT_EQ (module (*document, 15)->getStringAttribute ("subpresetname"), "Glassy");
    EXPECT_EQ (module (*document, 2)->getStringAttribute ("subpresetname"), "Bright");

    // Every other alternative, current or not, with its values.
    for (const int id : { 1, 3, 7, 11, 19, 27, 30, 42, 46, 55, 56, 67, 89 })
    {
        auto* element = module (*document, id);
        const int type = ModuleIdTable[id].moduleType;
        EXPECT_EQ (element->getStringAttribute ("usesubpreset"), "0") << id;
        // Attributes 0..3 are name, type, number and usesubpreset, so the first parameter's value
        // is attribute 4.
        EXPECT_EQ (element->getNumAttributes(), 4 + getModuleParameterCount (type)) << id;
        EXPECT_EQ (element->getAttributeName (4), getModuleParameterName (type, 0)) << id;
    }
}

TEST_F (PresetWriter, MappingsNameTheirParameter)
{
    record.addCCMapping (443, 7, 0.25f, 1.0f);    // Phaser 2, HostSync
    record.addCCMapping (595, 8, 0.0f, 0.5f);     // DualFilter SerialParallel
    const auto document = build (record);
    const auto maps = childrenTagged (*document, "map");
    ASSERT_EQ (maps.size(), 2u);

    // Mappings identify the parameter by program type, module kind, instance and parameter name
    // rather than by index.
    EXPECT_EQ (attributeNames (*maps[0]), (juce::StringArray { "type", "kind", "instance", "param", "cc", "min", "max" }));
    EXPECT_EQ (maps[0]->getStringAttribute ("type"), "ProgramEffect");
    EXPECT_EQ (maps[0]->getStringAttribute ("kind"), "Phaser");
    EXPECT_EQ (maps[0]->getStringAttribute ("instance"), "2");
    EXPECT_EQ (maps[0]->getStringAttribute ("param"), "HostSync");
    EXPECT_EQ (maps[0]->getStringAttribute ("cc"), "7");
    EXPECT_EQ (maps[0]->getStringAttribute ("min"), "0.25");
    // A whole number is still written with one decimal.
    EXPECT_EQ (maps[0]->getStringAttribute ("max"), "1.0");

    EXPECT_EQ (maps[1]->getStringAttribute ("kind"), "DualFilter");
    EXPECT_EQ (maps[1]->getStringAttribute ("param"), "SerialParallel");
}

TEST_F (PresetWriter, ACrossVoiceConnectionKeepsItsRequestedSource)
{
    auto& engine = library.engine();
    engine.addConnection (library.id (46), 0, library.id (41), 1, 1, -0.5f);   // program LFO into the note voice
    engine.addConnection (library.id (1), 3, library.id (60), 0, 2, 0.25f);    // note keyboard follow into an effect
    ASSERT_EQ (engine.getConnectionRecords().size(), 2);
    // Confirms that the engine resolved this connection to a different source than module 46, so
    // the test shows the document names the requested source.
    ASSERT_NE (engine.getConnectionRecords()[0]->sourceIdentifier, library.id (46));

    const auto document = build (record);
    const auto elements = childrenTagged (*document, "connection");
    ASSERT_EQ (elements.size(), 2u);

    EXPECT_EQ (attributeNames (*elements[0]), (juce::StringArray { "amount" }));
    EXPECT_EQ (elements[0]->getStringAttribute ("amount"), "-0.5");
    EXPECT_EQ (childTags (*elements[0]), (juce::StringArray { "source", "dest" }));

    auto* source = elements[0]->getChildByName ("source");
    EXPECT_EQ (attributeNames (*source), (juce::StringArray { "name", "type", "number", "pin" }));
    EXPECT_EQ (source->getStringAttribute ("name"), "WavetableLfo");
    EXPECT_EQ (source->getStringAttribute ("type"), "ProgramVoice");
    EXPECT_EQ (source->getStringAttribute ("number"), "1");
    EXPECT_EQ (source->getStringAttribute ("pin"), "0");

    auto* dest = elements[0]->getChildByName ("dest");
    EXPECT_EQ (attributeNames (*dest), (juce::StringArray { "name", "type", "number", "pin", "slot" }));
    EXPECT_EQ (dest->getStringAttribute ("name"), "Vca");
    EXPECT_EQ (dest->getStringAttribute ("pin"), "1");
    // The dest carries the connection slot given to addConnection (1 here) as an extra attribute,
    // which the source lacks.
    EXPECT_EQ (dest->getStringAttribute ("slot"), "1");

    auto* keyboard = elements[1]->getChildByName ("source");
    EXPECT_EQ (keyboard->getStringAttribute ("name"), "KeyboardFollow");
    EXPECT_EQ (keyboard->getStringAttribute ("type"), "Voice");
    EXPECT_EQ (keyboard->getStringAttribute ("pin"), "3");
    EXPECT_EQ (elements[1]->getChildByName ("dest")->getStringAttribute ("name"), "Reverb");
}

namespace
{
struct NumberCase
{
    float value;
    const char* text;
};
} // namespace

// Written forms match the float's exact value at up to twenty decimals, trailing zeros trimmed but
// one kept: 0.1f is 0.10000000149011611938, 1e-22f rounds to 0.0, and -0.0f loses its sign.
TEST_F (PresetWriter, RealNumbersInTheirWrittenForm)
{
    const NumberCase cases[] = {
        { 0.5f, "0.5" }, { 1.0f, "1.0" }, { 0.0f, "0.0" }, { -0.5f, "-0.5" }, { 120.0f, "120.0" },
        { 0.1f, "0.10000000149011611938" }, { 0.0001221f, "0.00012209999840706587" }, { 1e-22f, "0.0" },
        { -0.0f, "0.0" }
    };

    const int attack = parameterOf (2, "Attack");
    for (const auto& c : cases)
    {
        library.set (attack, c.value);
        const auto document = build (record);
        EXPECT_EQ (module (*document, 2)->getStringAttribute ("Attack"), c.text) << c.value;
    }
}

TEST_F (PresetWriter, AValueThatIsNoNumberIsWrittenAndSetAsZero)
{
    auto* config = OrvanePresetManager::findModuleConfig (&library.processor, library.id (2));
    ASSERT_NE (config, nullptr);
    // Indices 1 and 2 of module 2's config are the values the document names Decay and Sustain.
    config->setNormalisedValue (1, std::numeric_limits<float>::quiet_NaN());
    config->setNormalisedValue (2, std::numeric_limits<float>::infinity());

    const auto document = build (record);
    EXPECT_EQ (module (*document, 2)->getStringAttribute ("Decay"), "0.0");
    EXPECT_EQ (module (*document, 2)->getStringAttribute ("Sustain"), "0.0");
    // Building also writes the zero back into the config, not only into the document.
    EXPECT_EQ (config->getNormalisedValue (1), 0.0f);
    EXPECT_EQ (config->getNormalisedValue (2), 0.0f);
}

TEST_F (PresetWriter, WithoutASoundNothingIsBuiltOrWritten)
{
    record.name = "Soft";
    record.bank = "User";
    // With sound index 5 selected the manager has no sound to write, so each writer below must
    // fail without side effects.
    library.engine().setCurrentSoundIndex (5);

    juce::XmlElement element ("Orvane_Preset");
    element.setAttribute ("kept", 1);
    EXPECT_FALSE (library->buildPresetXml (record, element));
    // The refused build leaves the element as it was: no children added and the one existing
    // attribute kept.
    EXPECT_EQ (element.getNumChildElements(), 0);
    EXPECT_EQ (element.getNumAttributes(), 1);

    EXPECT_FALSE (library->writePresetFile (record));
    EXPECT_FALSE (library->getPresetsFolder().getChildFile ("User/Soft.op2").exists());

    bool unsaved = true;
    EXPECT_FALSE (library->writeStateXml (element, unsaved));
    // writeStateXml also leaves the unsaved flag as it was.
    EXPECT_TRUE (unsaved);
    EXPECT_EQ (element.getNumChildElements(), 0);
}

TEST_F (PresetWriter, ThePresetFileIsAnOp2InItsBankWhateverTheVersion)
{
    record.name = "Soft v1.2";
    record.bank = "Pads";
    record.version = "1.0";
    ASSERT_TRUE (library->writePresetFile (record));

    // The dot in "v1.2" does not replace the extension: the file is the full name plus ".op2"
    // inside the bank folder.
    const auto file = library->getPresetsFolder().getChildFile ("Pads").getChildFile ("Soft v1.2.op2");
    ASSERT_TRUE (file.existsAsFile());
    const auto stored = readDocument (file);
    ASSERT_NE (stored, nullptr);
    EXPECT_TRUE (stored->isEquivalentTo (build (record).get(), false));
    // The bank folder holds only that one file.
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);
}

TEST_F (PresetWriter, NamesThatLeaveTheFolderAreRefused)
{
    const std::pair<const char*, const char*> cases[] = {
        { "..", "Soft" }, { "User", "../Escaped" }, { "User", "" }, { "a/b", "Soft" }, { "User", "/Escaped" }, { "", "Soft" }
    };
    for (const auto& [bank, name] : cases)
    {
        record.bank = bank;
        record.name = name;
        EXPECT_FALSE (library->writePresetFile (record)) << bank << "/" << name;
    }
    // A recursive search finds no file anywhere under the root, so no refused case wrote anything,
    // even inside the root.
    EXPECT_EQ (fresh.root.getFile().findChildFiles (juce::File::findFiles, true, "*").size(), 0);
}
} // namespace preset_writer_test
