// Writes the seed corpus of every harness with the project's own writers:
//   cmake --build build --target fuzz_make_seeds
//   build/tests/fuzz/fuzz_make_seeds tests/fuzz/corpus
// Run by hand when a format changes; the output is committed. Existing files
// (reproducers found by the fuzzer among them) are left alone; seeds are
// named "seed-*", the reproducers of faults it writes itself "repro-*".
#include "app/OrvaneAudioProcessor.h"
#include "app/OscPacket.h"
#include "app/OscServer.h"
#include "app/ZEK_ModelManager.h"
#include "app/standalone/OrvaneStandaloneWindowApplication.h"
#include "app/standalone/PreferencesStore.h"
#include "catalogue/OrvaneParameterInfo.h"
#include "dsp/WavetableEntry.h"
#include "engine/CCMapping.h"
#include "framework/ModuleIdTable.h"
#include "framework/ParameterInfo.h"
#include "framework/XmlBlob.h"
#include "presets/PresetDocument.h"
#include "presets/ZEKPresetEntry.h"
#include "presets/ZEKPresetManagerBase.h"
#include "tests/fuzz/FuzzProcessor.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/presets/FuzzCorpus.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cmath>
#include <cstdio>

namespace
{
// Folder named on the command line; each harness gets a subfolder of its own under it.
juce::File corpus;

// Writes seed-<name> into the harness's subfolder, replacing a seed of that name, and prints its
// size. A failed write ends the run through fuzz::fail.
void put (const char* harness, const juce::String& name, const void* data, size_t size)
{
    const auto folder = corpus.getChildFile (harness);
    folder.createDirectory();
    const auto file = folder.getChildFile ("seed-" + name);
    if (! file.replaceWithData (data, size))
        fuzz::fail ("cannot write " + file.getFullPathName());
    std::printf ("%s/%s: %d bytes\n", harness, file.getFileName().toRawUTF8(), (int) size);
}

void put (const char* harness, const juce::String& name, const juce::MemoryBlock& block)
{
    put (harness, name, block.getData(), block.getSize());
}

// A reproducer of a fault, made by the project's own writers: "repro-<name>".
void putReproducer (const char* harness, const juce::String& name, const juce::MemoryBlock& block)
{
    const auto folder = corpus.getChildFile (harness);
    folder.createDirectory();
    const auto file = folder.getChildFile ("repro-" + name);
    if (! file.replaceWithData (block.getData(), block.getSize()))
        fuzz::fail ("cannot write " + file.getFullPathName());
    std::printf ("%s/%s: %d bytes\n", harness, file.getFileName().toRawUTF8(), (int) block.getSize());
}

void putDocument (const char* harness, const juce::String& name, const juce::XmlElement& document)
{
    juce::MemoryBlock block;
    writeXmlBlob (document, block);
    put (harness, name, block);
}

// Returns the parameter's identifier from a catalogue that is built once, on first use.
juce::String identifierOf (int index)
{
    static const OrvaneParameterInfo catalogue;
    ParameterInfo info;
    catalogue.getParameterInfo (index, &info);
    return info.identifier;
}

// Builds a message addressed "/<identifier>" with one argument per type tag after the leading
// comma. An 'f' tag gets value, an 'i' the integer 3, an 's' the string "text", and other letters
// add nothing. So ",fis" yields three arguments.
std::unique_ptr<OSC::Message> message (int index, float value, const char* tags = ",f")
{
    auto m = std::make_unique<OSC::Message>();
    m->address = ("/" + identifierOf (index)).toStdString();
    m->typeTags = tags;
    for (const char* t = tags + 1; *t != 0; ++t)
    {
        if (*t == 'f')
            m->floats.push_back (value);
        else if (*t == 'i')
            m->integers.push_back (3);
        else if (*t == 's')
            m->strings.push_back ("text");
    }
    return m;
}

void putPacket (const juce::String& name, OSC::OscBase& packet)
{
    const auto size = packet.getSize();
    put ("osc", name, packet.getBytes(), (size_t) size);
}

void oscSeeds()
{
    putPacket ("one-value", *message (0, 0.5f));
    putPacket ("last-parameter", *message (649, 1.0f));
    // 1.5 lies above the 0 to 1 range that the other float seeds stay within.
    putPacket ("out-of-range", *message (12, 1.5f));
    putPacket ("integer", *message (12, 0.0f, ",i"));
    putPacket ("three-arguments", *message (100, 0.25f, ",fis"));

    OSC::Bundle bundle;
    bundle.messages.push_back (message (1, 0.1f));
    bundle.messages.push_back (message (2, 0.9f));
    // A bundle inside a bundle, so nested bundles have a seed too.
    auto inner = std::make_unique<OSC::Bundle>();
    inner->messages.push_back (message (3, 0.3f));
    bundle.bundles.push_back (std::move (inner));
    putPacket ("nested-bundle", bundle);
}

void envelopeSeeds()
{
    putDocument ("envelope", "blank-preset", *OrvanePresetManager::createBlankPresetDocument());
    juce::XmlElement small ("Orvane_Preset");
    // A minimal document with just an info child carrying a name.
    small.createNewChildElement ("info")->setAttribute ("name", "Small \xc3\xa9");
    putDocument ("envelope", "small", small);
}

void presetSeeds (fuzz::ProcessorRig& rig)
{
    auto& library = rig.library();
    ZEKPresetEntry record;
    record.name = "Seed";
    record.bank = "Fuzz";
    record.version = "2.0";
    record.tags = { "pad", "bright" };
    // Two CC mappings, so the written preset holds mapping entries.
    record.addCCMapping (3, 20, 0.0f, 1.0f);
    record.addCCMapping (100, 74, 1.0f, 0.25f);

    juce::XmlElement document ("Orvane_Preset");
    library.buildPresetXml (record, document);
    putDocument ("preset", "current-sound", document);

    auto blank = OrvanePresetManager::createBlankPresetDocument();
    putDocument ("preset", "blank", *blank);
    // The same current-sound document also seeds the envelope harness.
    putDocument ("envelope", "current-sound", document);

    // The preset tests' hostile documents and broken envelopes (not their
    // random cuts and mutants: the fuzzer makes its own). The large ones
    // would only slow the replay.
    juce::MemoryBlock valid;
    writeXmlBlob (document, valid);
    int number = 0;
    for (const auto& item : presettest::fileCorpus (valid))
    {
        if (item.what.startsWith ("cut at") || item.what.startsWith ("mutant") || item.bytes.getSize() > 8192)
            continue;
        // Turns the description into part of a file name: "hostile: " is removed, the text is
        // lowercased, characters other than letters, digits, spaces and dashes are dropped, and
        // spaces become dashes.
        const auto slug = item.what.replace ("hostile: ", "").toLowerCase()
                              .retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789 -").replaceCharacter (' ', '-');
        // The number counts kept items only and is padded to two digits (1 gives "01", 100 gives
        // "100"). It keeps names distinct when two descriptions reduce to the same slug.
        const auto name = "hostile-" + juce::String (++number).paddedLeft ('0', 2) + "-" + slug;
        put ("preset", name, item.bytes);
        put ("envelope", name, item.bytes);
    }
}

void snapshotSeeds (fuzz::ProcessorRig& rig)
{
    auto& library = rig.library();
    int written = 0;
    // Stops after four snapshots. Only modules with an id that is a multiple of 5 and with an
    // alternative are used, so ids 0, 5, 10 and 15 are chosen when each has one.
    for (int moduleId = 0; moduleId < numModuleIds && written < 4; ++moduleId)
    {
        auto* alternative = library.findAlternative (moduleId);
        if (alternative == nullptr || moduleId % 5 != 0)
            continue;
        const auto name = "Seed" + juce::String (moduleId);
        // A nonzero result from saveSnapshot counts as a failure, and that module is skipped.
        if (library.saveSnapshot (*alternative, name) != 0)
            continue;
        const auto file = library.getSubPresetsFolder().getChildFile (name + presetdocument::snapshotExtension);
        juce::MemoryBlock block;
        if (file.loadFileAsData (block))
        {
            put ("snapshot", "module-" + juce::String (moduleId), block);
            ++written;
        }
        // The file is deleted whether or not it was read, so no seed snapshot stays in the library
        // folder.
        file.deleteFile();
    }
}

void stateSeeds (fuzz::ProcessorRig& rig)
{
    juce::MemoryBlock block;
    rig.processor().getStateInformation (block);
    put ("state", "current", block);

    // The preset tempo stored as "-0.0": applied again, it came back as 0
    // and the state differed from itself.
    if (auto state = readXmlBlob (block.getData(), (int) block.getSize()))
    {
        // Rewrites PresetBpm in every module of every preset child that has it.
        for (auto* preset : state->getChildWithTagNameIterator ("Orvane_Preset"))
            for (auto* module : preset->getChildWithTagNameIterator ("module"))
                if (module->hasAttribute ("PresetBpm"))
                    module->setAttribute ("PresetBpm", "-0.0");
        juce::MemoryBlock negativeZero;
        writeXmlBlob (*state, negativeZero);
        putReproducer ("state", "preset-tempo-minus-zero", negativeZero);
    }

    // With the OSC server on, as a host restores a session that used it.
    rig.processor().getOscServerObject()->start ("40123");
    rig.processor().getStateInformation (block);
    rig.processor().getOscServerObject()->stop();
    put ("state", "osc-on", block);

    // What the standalone finds in its preferences after a crash or from a
    // later version: a state cut in half, one whose preset has a newer
    // format, and a never saved one with hostile values.
    rig.processor().getStateInformation (block);
    // The first half of the state's bytes, rounded down.
    put ("state", "truncated", block.getData(), block.getSize() / 2);

    // block still holds the state taken just before the truncated seed.
    auto state = readXmlBlob (block.getData(), (int) block.getSize());
    if (state == nullptr)
        fuzz::fail ("the processor's own state does not read");
    if (auto* info = state->getChildByName ("Orvane_Preset")->getChildByName ("info"))
        info->setAttribute ("version", "3.0");
    putDocument ("state", "newer-version", *state);

    // Adds flag and port values no reader takes as they are: a word for a flag, and a port above
    // 65535.
    state->setAttribute ("currentprogramunsaved", 1);
    state->setAttribute ("oscenabled", "yes");
    state->setAttribute ("oscport", "99999");
    auto* preset = state->getChildByName ("Orvane_Preset");
    if (auto* info = preset->getChildByName ("info"))
    {
        info->setAttribute ("version", "2.0");
        // A name with parent-folder steps, a newline and a wildcard, next to a UID that is plain
        // words.
        info->setAttribute ("name", "../../etc/passwd\n*");
        info->setAttribute ("UID", "not a uid");
    }
    for (auto* module : preset->getChildWithTagNameIterator ("module"))
        if (module->getStringAttribute ("name") == "AdsrEnvelope")
            module->setAttribute ("Attack", "1e308");
    auto* connection = preset->createNewChildElement ("connection");
    // A connection with a nan amount and a source named Nothing.
    connection->setAttribute ("amount", "nan");
    connection->createNewChildElement ("source")->setAttribute ("name", "Nothing");
    putDocument ("state", "unsaved-hostile", *state);
}

void mappingSeeds()
{
    const OrvaneParameterInfo catalogue;
    std::vector<CCMappingEntry> entries;
    entries.push_back ({ 0.0f, 1.0f, 3, 0, 20 });
    entries.push_back ({ 1.0f, 0.25f, 100, 0, 74 });
    entries.push_back ({ 0.5f, 0.5f, 649, 0, 127 });
    putDocument ("mapping", "three", *CCMappingFile::createDocument (entries, catalogue));
    // An empty list still yields a document, which seeds the case with no mappings.
    putDocument ("mapping", "none", *CCMappingFile::createDocument ({}, catalogue));
}

void wavetableSeeds()
{
    // Record layout: a flags byte, a name-length byte, the name, then the samples as floats. Each
    // sample is a sine with a period of 2048 samples; for example, sample 512 is sin(pi/2) = 1.
    auto seed = [] (const juce::String& name, uint8_t flags, const std::string& fileName, int samples)
    {
        juce::MemoryOutputStream out;
        out.writeByte ((char) flags);
        out.writeByte ((char) fileName.size());
        out.write (fileName.data(), fileName.size());
        for (int i = 0; i < samples; ++i)
            out.writeFloat ((float) std::sin (2.0 * juce::MathConstants<double>::pi * (i % 2048) / 2048.0));
        put ("wavetable", name, out.getData(), out.getDataSize());
    };
    // Only "sine" carries WavetableEntry::totalSamples. The others are short, name files with and
    // without a leading number, or set other flag bits.
    seed ("sine", 0, "1 Sine", WavetableEntry::totalSamples);
    seed ("short", 0, "12-Short", 300);
    seed ("no-number", 0, "Plain", 16);
    seed ("not-a-table", 1, "3 Notes.txt", 8);
    seed ("folder", 2, "4 Folder", 0);
}

void settingsSeeds()
{
    const auto root = fuzz::sandbox().getChildFile ("settings-seed");
    root.createDirectory();
    {
        // The store exists only inside this block, so it is destroyed before settings.xml is read
        // back.
        ZEK_ModelManager store (root);
        store.settings.setValue (ZEK_ModelManager::zoomKey, "1.5");
        store.settings.setValue (ZEK_ModelManager::tooltipKey, "0");
        store.settings.setValue ("opengl_enabled", "1");
        store.save();
    }
    juce::MemoryBlock block;
    root.getChildFile ("settings.xml").loadFileAsData (block);
    put ("settings", "three-values", block);
}

// The preferences as the application writes them.
juce::MemoryBlock preferencesFileOf (const std::vector<std::pair<const char*, juce::String>>& values)
{
    auto options = OrvaneStandaloneWindowApplication::getPreferencesOptions();
    options.folderName = fuzz::sandbox().getChildFile ("preferences-seed").getFullPathName();
    // A negative delay turns off timed saving, so only the explicit save writes the file. Deleting
    // the old file first means each seed holds only the given values.
    options.millisecondsBeforeSaving = -1;
    options.getDefaultFile().deleteFile();
    {
        PreferencesStore preferences (options);
        for (const auto& [key, value] : values)
            preferences.getUserSettings()->setValue (key, value);
        preferences.save();
    }
    juce::MemoryBlock block;
    options.getDefaultFile().loadFileAsData (block);
    return block;
}

juce::String deviceState()
{
    juce::XmlElement device ("DEVICESETUP");
    device.setAttribute ("deviceType", "ALSA");
    device.setAttribute ("audioOutputDeviceName", "default");
    // Written on one line, as one attribute-free element with two attributes.
    return device.toString (juce::XmlElement::TextFormat().singleLine());
}

// JUCE's parser loops for ever on an instruction followed by text inside an
// element; as a value it passes the check of the file itself.
const char* const hangingValue = "<DEVICESETUP><?x?>t</DEVICESETUP>";

void preferenceSeeds()
{
    put ("preferences", "window-and-device", preferencesFileOf ({ { "windowX", "40" }, { "windowY", "60" },
                                                                 { "audioDeviceState", deviceState() } }));
    putReproducer ("preferences", "device-state-with-instruction",
                   preferencesFileOf ({ { "windowX", "40" }, { "audioDeviceState", hangingValue } }));
    putReproducer ("preferences", "other-value-with-instruction",
                   preferencesFileOf ({ { "audioDeviceState", deviceState() }, { "windowY", hangingValue } }));

    auto text = [] (const juce::String& value) { return juce::MemoryBlock (value.toRawUTF8(), value.getNumBytesAsUTF8()); };
    put ("prefvalue", "device-state", text (deviceState()));
    // The same device state behind an XML declaration.
    put ("prefvalue", "device-state-with-declaration", text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> " + deviceState()));
    // A plain number and a base64 text, values that are not XML at all.
    put ("prefvalue", "number", text ("-120"));
    put ("prefvalue", "base64", text ("VkMyIQQAAAA8YS8+AAA="));
    putReproducer ("prefvalue", "instruction-before-text", text (hangingValue));
    // repeatedString with a count of 1 gives a single x="1" attribute, and c holds 300 y's.
    putReproducer ("prefvalue", "text-before-long-element",
                   text ("<a>t<b " + juce::String::repeatedString ("x=\"1\" ", 1) + "c=\"" + juce::String::repeatedString ("y", 300) + "\"/></a>"));
    // Not UTF-8 (an over-long ':'): JUCE's writer wrote it as another text.
    const char notUtf8[] = "<a/>y&&<\xc0\xba%IC<a>t<a>tES<b R";
    // sizeof minus 1 leaves out the array's terminating zero byte.
    putReproducer ("prefvalue", "value-not-utf8", juce::MemoryBlock (notUtf8, sizeof (notUtf8) - 1));
}

// The folder drop's input: a count, then per file a name length, the name, a
// two-byte content length and the content.
void bankDropSeeds (fuzz::ProcessorRig& rig)
{
    juce::XmlElement document ("Orvane_Preset");
    ZEKPresetEntry record;
    record.name = "Dropped";
    rig.library().buildPresetXml (record, document);
    juce::MemoryBlock preset;
    writeXmlBlob (document, preset);

    auto seed = [] (const juce::String& name, const std::vector<std::pair<std::string, juce::MemoryBlock>>& files)
    {
        juce::MemoryOutputStream out;
        // The count and each name length take one byte, so at most 255 files of names up to 255
        // bytes fit.
        out.writeByte ((char) files.size());
        for (const auto& [fileName, content] : files)
        {
            out.writeByte ((char) fileName.size());
            out.write (fileName.data(), fileName.size());
            // Content longer than 65535 bytes is cut to 65535, because two bytes hold the length,
            // low byte first. For example, 700 is written as 0xbc then 0x02.
            const auto size = (int) juce::jmin ((size_t) 65535, content.getSize());
            out.writeByte ((char) (size & 0xff));
            out.writeByte ((char) (size >> 8));
            out.write (content.getData(), (size_t) size);
        }
        put ("bankdrop", name, out.getData(), out.getDataSize());
    };
    juce::MemoryBlock small;
    writeXmlBlob (*OrvanePresetManager::createBlankPresetDocument(), small);
    seed ("one-preset", { { "Pad.op2", small } });
    // Mixes preset names with an upper-case extension, a text file and a name starting with a dot.
    seed ("presets-and-others", { { "Pad.op2", small }, { "Old.OPF", small }, { "notes.txt", juce::MemoryBlock ("notes", 5) },
                                  { ".hidden.op2", small } });
    seed ("current-sound", { { "Sound.op2", preset } });
    putReproducer ("bankdrop", "name-not-utf8", [&] {
        juce::MemoryOutputStream out;
        // The same layout written by hand: a count of 1 and a 46-byte name (2 + 40 + 4). Here the
        // content length is written without the 65535 cap.
        const std::string name = "\xc0\xaf" + std::string (40, 'a') + ".op2";
        out.writeByte (1);
        out.writeByte ((char) name.size());
        out.write (name.data(), name.size());
        out.writeByte ((char) (small.getSize() & 0xff));
        out.writeByte ((char) (small.getSize() >> 8));
        out.write (small.getData(), small.getSize());
        return juce::MemoryBlock (out.getData(), out.getDataSize());
    }());
}

void tagSeeds()
{
    auto text = [] (const juce::String& value) { return juce::MemoryBlock (value.toRawUTF8(), value.getNumBytesAsUTF8()); };
    put ("tags", "two", text ("pad\nbright"));
    // One tag per line; this seed adds a repeat, an empty line and a tag with a space.
    put ("tags", "reserved-and-repeated", text ("favorites\npad\npad\n\nfx sounds"));
    put ("tags", "unicode-and-markup", text ("caf\xc3\xa9\n<b>&amp;\n\"q\""));
    // A note (and tags) past what the library reads back: refused, not saved.
    putReproducer ("tags", "note-past-the-scan-limit",
                   text (juce::String::repeatedString ("note ", (int) (ZEKPresetManagerBase::maxPresetFileSize / 5) + 20000)));
}

void oscTextSeeds()
{
    auto text = [] (const juce::String& value) { return juce::MemoryBlock (value.toRawUTF8(), value.getNumBytesAsUTF8()); };
    // Three lines per seed. The others vary spacing and leading zeros, use a name and a word in
    // place of an address, use 65536 (one above 65535), and give the same number twice.
    put ("osctexts", "defaults", text ("127.0.0.1\n5124\n5123"));
    put ("osctexts", "blanks-and-zeros", text (" 127.0.0.1 \n 005124 \n0"));
    put ("osctexts", "names-and-words", text ("localhost\necho\n65536"));
    put ("osctexts", "own-port", text ("127.0.0.1\n40124\n40124"));
}
} // namespace

int main (int argc, char** argv)
{
    // Exactly one argument, the corpus folder, is accepted; anything else exits with code 2.
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    // A relative folder is resolved against the working directory.
    corpus = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    // Runs before any writer, so the settings and preference files the seeds produce land in the
    // sandbox.
    fuzz::startUp();

    envelopeSeeds();
    mappingSeeds();
    oscSeeds();
    wavetableSeeds();
    settingsSeeds();
    preferenceSeeds();
    tagSeeds();
    oscTextSeeds();

    // The seeds that need no processor come first. fuzz::rig() then builds the one processor for
    // the seeds made through the library and the processor's state.
    auto& rig = fuzz::rig();
    presetSeeds (rig);
    snapshotSeeds (rig);
    stateSeeds (rig);
    bankDropSeeds (rig);
    return 0;
}
