/*
 * Test support for the preset manager: TestProcessor builds a synthesizer and a parameter store
 * filled from the parameter table, with the synthesizer listening directly on every parameter and,
 * optionally, on a MIDI processor. Library puts folders, that processor and a preset manager
 * together, with the manager given pointers to the other two. capture() takes a bitwise snapshot
 * of parameter values, slot states with their snapshot marks, connections and module activity, so
 * tests can compare engine state before and after an operation; describeDifference turns a
 * mismatch into readable lines. The remaining helpers parse documents, read and write XmlBlob
 * files, and look up parameter indices by name.
 */
#include "tests/presets/PresetTestSupport.h"

#include "framework/ModuleIdTable.h"
#include "framework/ModuleIdentifier.h"
#include "framework/ModuleParameterNames.h"
#include "framework/ParameterLayout.h"
#include "framework/XmlBlob.h"
#include "framework/ZEKResult.h"

#include <gtest/gtest.h>

#include <cstring>

namespace presettest
{
TestProcessor::TestProcessor (const ProcessorOptions& options) : synth (std::make_unique<OrvaneSynthesizer>())
{
    // An unset wavetables folder falls back to a fixed child of the temp directory, so the engine
    // never reads a user's folder.
    synth->setWavetablesFolder (options.wavetables != juce::File()
                                    ? options.wavetables
                                    : juce::File::getSpecialLocation (juce::File::tempDirectory)
                                          .getChildFile ("orvane-presets-test-no-wavetables"));
    synth->initialise();
    synth->setSampleRate (88200.0);

    // Each parameter gets its info from the table and its module id and index within the module; a
    // table lookup that does not return ok fails the test without stopping the build.
    for (int i = 0; i < numParameters; ++i)
    {
        auto* info = new ParameterInfo();
        EXPECT_EQ (table.getParameterInfo (i, info), ZEKResult::ok);
        auto* parameter = new ParameterBase();
        parameter->setModuleId (info->moduleId);
        parameter->setParameterId (info->indexInModule);
        store.addParameter (parameter, info);
        parameter->addDirectListener (synth.get());
    }

    store.setSynchronous (options.synchronous);

    // The MIDI processor exists only when a root is given, so getMidiMessageProcessor returns null
    // otherwise.
    if (options.midiRoot != juce::File())
    {
        midi = std::make_unique<MidiMessageProcessor> (&table, options.midiRoot);
        midi->addDirectListener (synth.get());
    }
}

TestProcessor::~TestProcessor()
{
    // Removes the registrations the constructor made, so no parameter or MIDI processor keeps the
    // synthesizer on its listener list.
    if (midi != nullptr)
        midi->removeDirectListener (synth.get());

    for (int i = 0; i < store.getNumParameters(); ++i)
        store.getParameter (i)->removeDirectListener (synth.get());
}

float TestProcessor::getParameterValue (int index)
{
    float value = 0.0f;
    // Reads through an out-parameter that starts at 0.
    store.getParameterNormalised (index, &value);
    return value;
}

//==============================================================================
Library::Library (const juce::File& root) : folders (root), manager (&processor, &folders)
{
    // The snapshots and the slot models in their start states, with no
    // preset loaded: the documents' tests start from the engine as built.
    manager.scanSnapshots();
    // No rescan here, so no first preset is applied; the one-argument constructor also uses a
    // default-built processor that delivers synchronously.
    manager.createSlotModels();
}

// The initialiser order matches the declaration order (folders, processor, manager), so the
// manager receives addresses of members that are already built.
Library::Library (const juce::File& root, const ProcessorOptions& options, bool startUp)
    : folders (root), processor (options), manager (&processor, &folders)
{
    if (startUp)
    {
        manager.rescan();
    }
    else
    {
        manager.scanSnapshots();
        manager.createSlotModels();
    }
}

float Library::value (int index)
{
    return processor.getParameterValue (index);
}

PresetApplyResult Library::load (const juce::XmlElement& document)
{
    // Clears connections before applying, so the document's connections are not added on top of
    // those already in the engine.
    processor.synth->clearConnections();
    return manager.applyPresetXml (document);
}

std::vector<ConnectionState> connections (OrvaneSynthesizer& engine)
{
    std::vector<ConnectionState> list;
    // Records the requested source, not the resolved one; a cross-voice connection resolves to a
    // different source identifier, yet documents name the requested one.
    for (const auto* record : engine.getConnectionRecords())
        list.push_back ({ record->requestedSourceIdentifier->moduleId, record->requestedSourceOutput,
                          record->destinationIdentifier->moduleId, record->destinationInput, record->slot,
                          record->amount });
    return list;
}

Capture capture (Library& library)
{
    return capture (library.manager, library.processor);
}

Capture capture (OrvanePresetManager& manager, TestProcessor& processor)
{
    return capture (manager, processor, *processor.synth);
}

Capture capture (OrvanePresetManager& manager, ZEKAudioProcessorInterface& processor, OrvaneSynthesizer& engine)
{
    Capture c;
    for (int i = 0; i < numParameters; ++i)
    {
        const float v = processor.getParameterValue (i);
        uint32_t bits = 0;
        // Stores the raw bits, so equality is exact: 0.0f and -0.0f differ, and a NaN compares
        // equal to the same NaN bits.
        std::memcpy (&bits, &v, sizeof (bits));
        c.valueBits.push_back (bits);
    }

    for (int slot = 1; slot <= 21; ++slot)
    {
        auto* model = manager.getSlotModel (slot);
        SlotState state { model->currentAlternative, model->isOn, {} };
        // Each alternative contributes (usesSnapshot, snapshotName), so a change to a snapshot
        // mark on an alternative that is not current also shows as a difference.
        for (auto* alternative : model->alternatives)
            state.marks.emplace_back (alternative->usesSnapshot, alternative->snapshotName);
        c.slots.push_back (state);
    }

    c.connections = connections (engine);

    // Module ids 0..91, each reduced to 1 for a nonzero module state and 0 otherwise.
    for (int id = 0; id < 92; ++id)
        c.activeModules.push_back (engine.getModuleState (engine.getModuleIdentifier (id)) != 0 ? 1 : 0);
    return c;
}

juce::String describeDifference (const Capture& a, const Capture& b)
{
    juce::String text;
    // Compares only up to the shorter list; each differing value is turned back from its bits into
    // a float for the message.
    for (size_t i = 0; i < a.valueBits.size() && i < b.valueBits.size(); ++i)
        if (a.valueBits[i] != b.valueBits[i])
        {
            float x, y;
            std::memcpy (&x, &a.valueBits[i], 4);
            std::memcpy (&y, &b.valueBits[i], 4);
            text << "value " << (int) i << ": " << x << " vs " << y << "\n";
        }
    for (size_t i = 0; i < a.slots.size() && i < b.slots.size(); ++i)
        if (! (a.slots[i] == b.slots[i]))
            text << "slot " << (int) i + 1 << ": " << a.slots[i].alternative << "/" << (int) a.slots[i].on
                 << " vs " << b.slots[i].alternative << "/" << (int) b.slots[i].on << "\n";
    if (! (a.connections == b.connections))
        text << "connections: " << (int) a.connections.size() << " vs " << (int) b.connections.size() << "\n";
    for (size_t i = 0; i < a.activeModules.size() && i < b.activeModules.size(); ++i)
        if (a.activeModules[i] != b.activeModules[i])
            text << "module " << (int) i << " active " << a.activeModules[i] << " vs " << b.activeModules[i] << "\n";
    return text;
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    auto element = juce::parseXML (text);
    // A non-fatal check: a failed parse is reported and null is still returned, so callers must
    // check for null.
    EXPECT_NE (element, nullptr) << text;
    return element;
}

std::unique_ptr<juce::XmlElement> presetDocument (const juce::String& children)
{
    return parse ("<Orvane_Preset>" + children + "</Orvane_Preset>");
}

juce::MemoryBlock readBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

std::unique_ptr<juce::XmlElement> readDocument (const juce::File& file)
{
    const auto block = readBytes (file);
    return readXmlBlob (block.getData(), (int) block.getSize());
}

void writeBlobFile (const juce::File& file, const juce::String& xmlText)
{
    auto element = parse (xmlText);
    // An ASSERT inside a void function returns from here only; the caller carries on.
    ASSERT_NE (element, nullptr);
    juce::MemoryBlock block;
    writeXmlBlob (*element, block);
    // The parent folder is created before writing, so a file can be written into a bank folder
    // that does not exist yet.
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithData (block.getData(), block.getSize()));
}

int parameterOf (int moduleId, const char* name)
{
    const int type = getModuleTypeOfModuleId (moduleId);
    // Linear search by exact name over the module type's parameters; the local index found is
    // turned into a global parameter index, and -1 is returned when no name matches.
    for (int i = 0; i < getModuleParameterCount (type); ++i)
        if (std::strcmp (getModuleParameterNameText (type, i), name) == 0)
            return getParameterIndex (moduleId, i);
    return -1;
}
} // namespace presettest
