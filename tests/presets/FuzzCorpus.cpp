/*
 * Builds hostile inputs for the preset-loading tests: hostileDocuments assembles XML texts from a
 * few string builders, each flagged with whether loading should go ahead, and fileCorpus wraps
 * them with rawBlob in the stored envelope, then adds broken envelopes and cut and mutated copies
 * of a valid stored preset. rawBlob writes an 8-byte header of magic and length, each least
 * significant byte first, before the UTF-8 text. The cuts and mutations all draw from one
 * juce::Random with a fixed seed, so the corpus repeats from run to run as long as the order of
 * draws is kept.
 */
#include "tests/presets/FuzzCorpus.h"

#include "framework/XmlBlob.h"

#include <cstring>

namespace presettest
{
namespace
{
// Builds a self-closing source or dest element, with zone written as the slot attribute; endOf
// ("dest", "Vca", "Voice", "1", "1") gives <dest name="Vca" type="Voice" number="1" pin="1"
// slot="0"/>.
juce::String endOf (const char* tag, const char* name, const char* type, const char* number, const char* pin, const char* zone = "0")
{
    return juce::String ("<") + tag + " name=\"" + name + "\" type=\"" + type + "\" number=\"" + number + "\" pin=\"" + pin
           + "\" slot=\"" + zone + "\"/>";
}

// The source and dest become children of the connection, and the amount stays text so cases can
// pass "nan" or "1e30".
juce::String link (const juce::String& source, const juce::String& dest, const char* amount = "0.5")
{
    return juce::String ("<connection amount=\"") + amount + "\">" + source + dest + "</connection>";
}

juce::String preset (const juce::String& children)
{
    return "<Orvane_Preset>" + children + "</Orvane_Preset>";
}

// The extra attributes in more are spliced in raw before the closing "/>", so callers write them
// with their own quotes.
juce::String moduleWith (const char* name, const char* type, const char* number, const juce::String& more = {})
{
    return juce::String ("<module name=\"") + name + "\" type=\"" + type + "\" number=\"" + number + "\" " + more + "/>";
}

} // namespace

std::vector<Hostile> hostileDocuments()
{
    const auto envelope = endOf ("source", "AdsrEnvelope", "Voice", "1", "0");
    const auto vca = endOf ("dest", "Vca", "Voice", "1", "1");
    // Only the first two, whose roots are not Orvane_Preset, expect loading to stop; every later
    // case parses as a preset holding bad names, kinds or states.
    std::vector<Hostile> cases = {
        { "root Orvane_Snapshot", "<Orvane_Snapshot><configuration><slot name=\"OSC1\" kind=\"VPSOscillator\" state=\"1\"/></configuration></Orvane_Snapshot>", false },
        { "root stateinfo", "<stateinfo><Orvane_Preset/></stateinfo>", false },
        { "unknown slot", preset ("<configuration><slot name=\"OSC9\" kind=\"AnalogOscillator\" state=\"1\"/></configuration>"), true },
        { "missing slot name", preset ("<configuration><slot kind=\"AnalogOscillator\" state=\"1\"/></configuration>"), true },
        { "foreign kind", preset ("<configuration><slot name=\"OSC1\" kind=\"Noise\" state=\"1\"/></configuration>"), true },
        { "missing kind", preset ("<configuration><slot name=\"FILTER\" state=\"yes\"/></configuration>"), true },
        { "unknown kind, odd state", preset ("<configuration><slot name=\"MASTERFX2\" kind=\"\xc3\xa9\" state=\"\xe2\x9c\x93\"/></configuration>"), true },
        { "unknown module", preset (moduleWith ("Nonsense", "Voice", "1", "Attack=\"1\"")), true },
        { "type voice", preset (moduleWith ("AdsrEnvelope", "voice", "1", "Attack=\"1\"")), true }
    };

    // "2147483648" is one past the largest 32-bit int, and "x" is not a number at all.
    for (const char* number : { "0", "-1", "7", "x", "2147483648" })
        cases.push_back ({ "module number", preset (moduleWith ("AdsrEnvelope", "Voice", number, "Attack=\"1\"")), true });

    // "" and "abc" parse to no number; the others are not finite, huge or negative.
    for (const char* value : { "nan", "inf", "-inf", "1e308", "-3", "", "abc" })
        cases.push_back ({ "value", preset (moduleWith ("AdsrEnvelope", "Voice", "2", juce::String ("Decay=\"") + value + "\"")), true });
    cases.push_back ({ "tempo 1e9", preset (moduleWith ("SynthesizerModule", "Synthesizer", "1", "PresetBpm=\"1e9\"")), true });

    cases.push_back ({ "unknown source", preset (link (endOf ("source", "Nope", "Voice", "1", "0"), vca)), true });
    cases.push_back ({ "unknown dest", preset (link (envelope, endOf ("dest", "Vca", "Voice", "2", "1"))), true });
    for (const char* pin : { "-1", "99", "2147483647" })
    {
        cases.push_back ({ "source pin", preset (link (endOf ("source", "VPSOscillator", "Voice", "1", pin), vca)), true });
        cases.push_back ({ "keyboard pin", preset (link (endOf ("source", "KeyboardFollow", "Voice", "1", pin), vca)), true });
        cases.push_back ({ "dest pin", preset (link (envelope, endOf ("dest", "Vca", "Voice", "1", pin))), true });
    }
    for (const char* zone : { "-1", "3" })
        cases.push_back ({ "drop zone", preset (link (envelope, endOf ("dest", "Vca", "Voice", "1", "1", zone))), true });
    for (const char* amount : { "nan", "1e30" })
        cases.push_back ({ "amount", preset (link (envelope, vca, amount)), true });
    cases.push_back ({ "source without dest", preset ("<connection amount=\"1\">" + envelope + "</connection>"), true });

    // Built in a stream, which grows geometrically: appending to a juce::String
    // copies the whole text every time.
    juce::MemoryOutputStream copies;
    for (int i = 0; i < 5000; ++i)
        copies << link (envelope, vca);
    cases.push_back ({ "5000 copies into one drop zone", preset (copies.toString()), true });

    cases.push_back ({ "missing snapshot", preset (moduleWith ("AdsrEnvelope", "Voice", "1", "usesubpreset=\"1\" subpresetname=\"Nowhere\"")), true });
    cases.push_back ({ "snapshot without name", preset (moduleWith ("WavetableLfo", "ProgramVoice", "2", "usesubpreset=\"1\"")), true });

    juce::MemoryOutputStream many;
    // Module numbers cycle through 0 to 6 and Attack through -0.5, 0.5 and 1.5, that is i % 3
    // minus 0.5.
    for (int i = 0; i < 10000; ++i)
        many << moduleWith ("AdsrEnvelope", "Voice", juce::String (i % 7).toRawUTF8(), "Attack=\"" + juce::String (i % 3 - 0.5) + "\"");
    cases.push_back ({ "10000 modules", preset (many.toString()), true });
    return cases;
}

// Bytes 0 to 3 hold the magic and bytes 4 to 7 the length field, least significant byte first,
// then the text; the zero-filled block ends two bytes past the text. A lengthField of -1 becomes
// 0xFFFFFFFF in 32 bits.
juce::MemoryBlock rawBlob (const juce::String& text, juce::int64 lengthField)
{
    juce::MemoryBlock block;
    const auto n = text.getNumBytesAsUTF8();
    block.setSize (n + 10, true);
    auto* p = static_cast<uint8_t*> (block.getData());
    const uint32_t magic = 0x21324356u, length = (uint32_t) lengthField;
    for (int i = 0; i < 4; ++i)
    {
        p[i] = (uint8_t) (magic >> (8 * i));
        p[4 + i] = (uint8_t) (length >> (8 * i));
    }
    std::memcpy (p + 8, text.toRawUTF8(), n);
    return block;
}

// Length field equal to the text's UTF-8 byte count, as in a well-formed envelope.
juce::MemoryBlock rawBlob (const juce::String& text)
{
    return rawBlob (text, (juce::int64) text.getNumBytesAsUTF8());
}

std::vector<CorpusItem> fileCorpus (const juce::MemoryBlock& valid)
{
    std::vector<CorpusItem> items;

    // Each hostile document gets an envelope with the right length, so only its XML is under test.
    for (const auto& h : hostileDocuments())
        items.push_back ({ juce::String ("hostile: ") + h.what, rawBlob (h.document) });

    const juce::String small ("<Orvane_Preset><info name=\"x\" version=\"2.0\"/></Orvane_Preset>");
    items.push_back ({ "empty file", {} });
    items.push_back ({ "8 bytes", juce::MemoryBlock (valid.getData(), 8) });
    auto wrongMagic = rawBlob (small);
    // Flipping the low bit of the first byte changes the magic and nothing else.
    static_cast<uint8_t*> (wrongMagic.getData())[0] ^= 0x01;
    items.push_back ({ "wrong magic", wrongMagic });
    items.push_back ({ "length 0", rawBlob (small, 0) });
    items.push_back ({ "negative length", rawBlob (small, -1) });
    items.push_back ({ "plain text", juce::MemoryBlock ("<Orvane_Preset/>", 16) });
    items.push_back ({ "DOCTYPE", rawBlob ("<!DOCTYPE Orvane_Preset [<!ENTITY a \"aaaa\">]><Orvane_Preset><info name=\"&a;\"/></Orvane_Preset>") });

    juce::String nested;
    for (int i = 0; i < 200; ++i)
        nested << "<Orvane_Preset>";
    for (int i = 0; i < 200; ++i)
        nested << "</Orvane_Preset>";
    items.push_back ({ "deep nesting", rawBlob (nested) });

    auto latin = rawBlob (small);
    // Offset 8 skips the header; text bytes 22 and 23 are the "a" and "m" of the info element's
    // "name", and 0xe9 followed by 0xff is not valid UTF-8.
    static_cast<uint8_t*> (latin.getData())[8 + 22] = 0xe9;
    static_cast<uint8_t*> (latin.getData())[8 + 23] = 0xff;
    items.push_back ({ "not UTF-8", latin });
    items.push_back ({ "a snapshot", rawBlob ("<Orvane_Snapshot><module name=\"Reverb\" Size=\"0.5\"/></Orvane_Snapshot>") });
    items.push_back ({ "cut in a start tag", rawBlob ("<Orvane_Preset><info name=\"x\" vers") });

    juce::Random random (0x5eed15);
    const auto size = (int) valid.getSize();
    for (int i = 0; i < 12; ++i)
    {
        // cut runs from 9 to size - 1, so each copy keeps the header and at least one text byte
        // but loses at least the last byte; valid must be longer than 9 bytes.
        const int cut = 9 + random.nextInt (size - 9);
        items.push_back ({ "cut at " + juce::String (cut), juce::MemoryBlock (valid.getData(), (size_t) cut) });
    }

    // Characters of numbers and markup; subtracting one from sizeof leaves out the terminating
    // zero.
    static const char alphabet[] = "0123456789-+.eE \"<>/=xnaift";
    for (int i = 0; i < 24; ++i)
    {
        juce::MemoryBlock mutant (valid);
        auto* bytes = static_cast<uint8_t*> (mutant.getData());
        const int flips = 1 + random.nextInt (4);
        for (int f = 0; f < flips; ++f)
        {
            // Offsets start at 8 so the header stays intact; even mutants XOR a byte with 1 to
            // 255, which always changes it, and odd ones overwrite it with an alphabet character.
            auto& byte = bytes[8 + random.nextInt (size - 8)];
            if (i % 2 == 0)
                byte ^= (uint8_t) (1 + random.nextInt (255));
            else
                byte = (uint8_t) alphabet[random.nextInt ((int) sizeof (alphabet) - 1)];
        }
        items.push_back ({ "mutant " + juce::String (i), mutant });
    }

    return items;
}
} // namespace presettest
