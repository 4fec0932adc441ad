/*
 * Fuzzes the preset reader and applier: one valid XmlBlob, built by the fixture from a blank
 * document plus a connection, a tag and a CC mapping, is truncated and mutated, and a fixed set of
 * hand-made broken envelopes and hostile documents is fed in as well. Every document that decodes
 * goes through applyChecked, which requires a refused document to leave the captured state
 * unchanged and then runs expectSane over values, slots and connections. expectRecapturable then
 * checks that the state reached can be written out and loaded back with nothing dropped or clamped
 * and an identical capture.
 */
#include "framework/ModuleIdentifier.h"
#include "framework/XmlBlob.h"
#include "presets/PresetFiles.h"
#include "tests/presets/FuzzCorpus.h"
#include "tests/presets/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

namespace preset_fuzz_test
{
using namespace presettest;

namespace
{
// Decodes the whole block, passing its byte count as the length.
std::unique_ptr<juce::XmlElement> decode (const juce::MemoryBlock& block)
{
    return readXmlBlob (block.getData(), (int) block.getSize());
}

class PresetFuzz : public ::testing::Test
{
protected:
    PresetFuzz()
    {
        // The blank document gives a known start; the connection, tag and mapping put one of each
        // optional child into validBlob, so cuts and mutations also hit those parts.
        library.load (*OrvanePresetManager::createBlankPresetDocument());
        library.engine().addConnection (library.id (46), 0, library.id (29), 0, 1, 0.5f);
        record.tags = { "pad" };
        record.addCCMapping (3, 20, 0.0f, 1.0f);

        juce::XmlElement document ("Orvane_Preset");
        library->buildPresetXml (record, document);
        writeXmlBlob (document, validBlob);
    }

    // Every value in range, every slot on a real alternative, every connection
    // valid and alone in its drop zone.
    void expectSane (const juce::String& what)
    {
        // Indices 0..649 must lie in [0, 1]; only index 637 may go up to 320.
        for (int i = 0; i < 650; ++i)
        {
            const float v = library.value (i);
            const float top = i == 637 ? 320.0f : 1.0f;
            ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= top) << what << ": value " << i << " = " << v;
        }

        // Slot ids 1..21, the same range capture() records.
        for (int slot = 1; slot <= 21; ++slot)
        {
            auto* model = library->getSlotModel (slot);
            ASSERT_TRUE (model->isValidAlternative (model->currentAlternative)) << what << ": slot " << slot;
        }

        // Key is (destination module id, destination input, slot); a failed insert means a second
        // connection landed in a zone already taken.
        std::set<std::tuple<int, int, int>> zones;
        for (const auto* record : library.engine().getConnectionRecords())
        {
            ASSERT_NE (record->requestedSourceIdentifier, nullptr) << what;
            ASSERT_NE (record->destinationIdentifier, nullptr) << what;
            EXPECT_LT (record->requestedSourceOutput, record->requestedSourceIdentifier->numOutputs) << what;
            EXPECT_GE (record->requestedSourceOutput, 0) << what;
            EXPECT_LT (record->destinationInput, record->destinationIdentifier->numInputs) << what;
            EXPECT_GE (record->destinationInput, 0) << what;
            EXPECT_TRUE (record->slot >= 0 && record->slot <= 2) << what;
            EXPECT_TRUE (std::isfinite (record->amount) && std::abs (record->amount) <= 1.0f) << what;
            EXPECT_TRUE (zones.insert ({ record->destinationIdentifier->moduleId, record->destinationInput, record->slot }).second)
                << what << ": two connections in one drop zone";
        }
    }

    // The engine's sound, captured, applies again without a drop.
    void expectRecapturable (const juce::String& what)
    {
        juce::XmlElement document ("Orvane_Preset");
        // The document is written from the current state, captured, then loaded through
        // Library::load, which clears connections first, so the capture taken after the load must
        // match bit for bit.
        ASSERT_TRUE (library->buildPresetXml (record, document)) << what;
        const auto before = capture (library);
        const auto result = library.load (document);
        EXPECT_EQ (result.dropped, 0) << what;
        EXPECT_EQ (result.clamped, 0) << what;
        EXPECT_TRUE (capture (library) == before) << what << "\n" << describeDifference (capture (library), before);
    }

    // Applies whatever decodes; a refused document must change nothing.
    PresetApplyResult applyChecked (const juce::XmlElement& document, const juce::String& what)
    {
        const auto before = capture (library);
        // Goes to the manager directly rather than through Library::load, so existing connections
        // are not cleared and the document meets the engine as it stands.
        const auto result = library->applyPresetXml (document);
        if (! result.applied)
        {
            EXPECT_TRUE (capture (library) == before) << what << "\n" << describeDifference (capture (library), before);
        }
        expectSane (what);
        return result;
    }

    // Must be declared before `library`, which refers into it; members are built in declaration
    // order.
    FreshLibrary fresh;
    Library& library = fresh.library;
    ZEKPresetEntry record;
    juce::MemoryBlock validBlob;
};
} // namespace

TEST_F (PresetFuzz, BrokenEnvelopesDecodeToNothing)
{
    // Sizes 0..8 hold at most the eight-byte envelope and no text, so each must be refused.
    for (int size = 0; size <= 8; ++size)
        EXPECT_EQ (readXmlBlob (validBlob.getData(), size), nullptr) << size;
    EXPECT_EQ (readXmlBlob (nullptr, 100), nullptr);

    const juce::String text ("<Orvane_Preset/>");
    const auto length = (juce::int64) text.getNumBytesAsUTF8();

    auto wrongMagic = rawBlob (text, length);
    // Flipping the lowest bit of the first byte changes the envelope's magic while the text stays
    // valid.
    static_cast<uint8_t*> (wrongMagic.getData())[0] ^= 0x01;
    EXPECT_EQ (decode (wrongMagic), nullptr);
    // Declared lengths of 0, -1 and 0x80000000 (one past the largest int) are each refused; only
    // the exact byte count decodes.
    EXPECT_EQ (decode (rawBlob (text, 0)), nullptr);
    EXPECT_EQ (decode (rawBlob (text, -1)), nullptr);
    EXPECT_EQ (decode (rawBlob (text, 0x80000000LL)), nullptr);
    EXPECT_NE (decode (rawBlob (text, length)), nullptr);

    // A length beyond the data reads what is there.
    const auto longer = decode (rawBlob (text, length + 1000));
    if (longer != nullptr)
        applyChecked (*longer, "length beyond the data");

    // Not UTF-8.
    auto latin = rawBlob ("<Orvane_Preset><info name=\"xx\"/></Orvane_Preset>", 48);
    // The text starts after the eight-byte envelope; these two bytes become a sequence that is not
    // valid UTF-8, so the whole 48-byte document must be refused.
    static_cast<uint8_t*> (latin.getData())[8 + 22] = 0xe9;
    static_cast<uint8_t*> (latin.getData())[8 + 23] = 0xff;
    EXPECT_EQ (decode (latin), nullptr);

    // Entities defined from other entities would expand the name attribute many times over; the
    // reader must refuse a DOCTYPE rather than expand it.
    const juce::String doctype ("<!DOCTYPE Orvane_Preset [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
                                "<Orvane_Preset><info name=\"&b;&b;&b;\"/></Orvane_Preset>");
    EXPECT_EQ (decode (rawBlob (doctype, doctype.getNumBytesAsUTF8())), nullptr);

    juce::String nested;
    // 100000 "<a>" of 3 bytes plus 100000 "</a>" of 4 bytes is exactly 700000 bytes.
    nested.preallocateBytes (700000);
    for (int i = 0; i < 100000; ++i)
        nested << "<a>";
    for (int i = 0; i < 100000; ++i)
        nested << "</a>";
    EXPECT_EQ (decode (rawBlob (nested, nested.getNumBytesAsUTF8())), nullptr);
}

TEST_F (PresetFuzz, CutAndMutatedDocumentsNeverBreakTheEngine)
{
    juce::Random random (0x5eed14);
    const auto size = (int) validBlob.getSize();

    for (int i = 0; i < 300; ++i)
    {
        // nextInt (size - 9) gives 0..size-10, so each cut keeps at least one byte past the
        // envelope and is always shorter than the whole blob.
        const int cut = 9 + random.nextInt (size - 9);
        if (auto document = readXmlBlob (validBlob.getData(), cut))
            applyChecked (*document, "cut at " + juce::String (cut));
    }

    int decoded = 0;
    for (int i = 0; i < 2000; ++i)
    {
        juce::MemoryBlock mutant (validBlob);
        auto* bytes = static_cast<uint8_t*> (mutant.getData());
        // Half flip bits anywhere; half put characters that keep the text
        // well-formed more often, so more mutants reach the applier.
        static const char alphabet[] = "0123456789-+.eE \"<>/=xnaift";
        const int flips = 1 + random.nextInt (4);
        for (int f = 0; f < flips; ++f)
        {
            // Offsets are drawn from 8..size-1, so these edits never touch the envelope.
            auto& byte = bytes[8 + random.nextInt (size - 8)];
            // Even iterations XOR with 1..255, so the byte always changes; odd ones write an
            // alphabet character, where sizeof - 1 leaves out the terminating NUL.
            if (i % 2 == 0)
                byte ^= (uint8_t) (1 + random.nextInt (255));
            else
                byte = (uint8_t) alphabet[random.nextInt ((int) sizeof (alphabet) - 1)];
        }
        if (i % 100 == 0)
            bytes[random.nextInt (8)] ^= 0x10;   // now and then the envelope itself

        if (auto document = decode (mutant))
        {
            ++decoded;
            applyChecked (*document, "mutant " + juce::String (i));
            // Stops at the first failed ASSERT inside applyChecked rather than repeating it for
            // every later mutant.
            if (HasFatalFailure())
                return;
        }
        // At i = 0, 250, 500 … the state reached so far must still round-trip.
        if (i % 250 == 0)
            expectRecapturable ("after mutant " + juce::String (i));
    }

    // Guards against mutations that almost never decode, which would let the loop pass without
    // testing the applier.
    EXPECT_GT (decoded, 200);
    expectRecapturable ("after the mutants");
}

TEST_F (PresetFuzz, HostileDocumentsAreCountedAndLeaveASaneEngine)
{
    for (const auto& c : hostileDocuments())
    {
        auto document = juce::parseXML (c.document);
        ASSERT_NE (document, nullptr) << c.what;
        // Cleared before each case so connections left by earlier cases cannot fill drop zones and
        // change what this case drops.
        library.engine().clearConnections();
        const auto result = applyChecked (*document, c.what);
        EXPECT_EQ (result.applied, c.applied) << c.what;
        if (c.applied)
        {
            // An applied hostile document must have been repaired somewhere, which the result
            // reports as drops or clamps.
            EXPECT_GT (result.dropped + result.clamped, 0) << c.what << ": " << c.document.substring (0, 200);
        }
        if (HasFatalFailure())
            return;
    }

    // An element with an empty tag, as only a program could make it.
    juce::XmlElement nameless ("x");
    nameless.setTagName ("");
    EXPECT_FALSE (applyChecked (nameless, "empty root").applied);

    expectRecapturable ("after the hostile documents");
}
} // namespace preset_fuzz_test
