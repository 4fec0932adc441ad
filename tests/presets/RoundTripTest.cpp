#include "framework/ModuleNames.h"
#include "framework/XmlBlob.h"
#include "tests/presets/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace round_trip_test
{
using namespace presettest;

namespace
{
juce::MemoryBlock blobOf (Library& library, const ZEKPresetEntry& record)
{
    juce::XmlElement document ("Orvane_Preset");
    EXPECT_TRUE (library->buildPresetXml (record, document));
    juce::MemoryBlock block;
    writeXmlBlob (document, block);
    return block;
}
} // namespace

TEST (RoundTrip, SoundToFileToEngineGivesTheSameSoundAndTheSameBytes)
{
    testsupport::TempFolder root;
    Library a (root.getFile());
    juce::Random random (20261212);

    // Values: random, plus the edges. 649 (the test tone) is never stored.
    for (int i = 0; i < 649; ++i)
        a.set (i, random.nextFloat());
    a.set (637, random.nextFloat() * 320.0f);
    a.set (parameterOf (2, "Attack"), 0.0f);
    a.set (parameterOf (2, "Decay"), 1.0f);
    const int tiny = parameterOf (2, "Sustain");
    a.set (tiny, 1e-22f);

    // Slots: random kinds and states for the seventeen stored slots.
    for (const auto& documentSlot : documentSlots)
    {
        a->setSlotKind (documentSlot.slot, random.nextInt (a->getSlotModel (documentSlot.slot)->alternatives.size()));
        a->setSlotState (documentSlot.slot, random.nextBool());
    }

    // Connections, a cross-voice source and a keyboard-follow pin 3 among them.
    auto& engine = a.engine();
    ASSERT_NE (engine.addConnection (a.id (2), 0, a.id (41), 1, 0, 0.7f), nullptr);
    ASSERT_NE (engine.addConnection (a.id (46), 0, a.id (11), 0, 1, -0.3f), nullptr);
    ASSERT_NE (engine.addConnection (a.id (1), 3, a.id (60), 0, 0, 0.25f), nullptr);
    ASSERT_NE (engine.addConnection (a.id (51), 0, a.id (29), 0, 2, 0.5f), nullptr);
    ASSERT_NE (engine.addConnection (a.id (15), 1, a.id (7), 1, 0, 0.123456789f), nullptr);

    // One alternative on a saved snapshot (envelope 2, whatever slot 12 holds now).
    auto& envelope = *a->getSlotModel (12)->alternatives[0];
    ASSERT_EQ (a->saveSnapshot (envelope, "Warm"), SnapshotResult::saved);

    ZEKPresetEntry record;
    record.name = "Round Trip";
    record.bank = "User";
    record.author = "Tester";
    record.note = "seeded";
    record.tags = { "pad", "favorites" };
    record.addCCMapping (637, 20, 0.0f, 1.0f);
    record.addCCMapping (3, 21, 0.25f, 0.75f);

    ASSERT_TRUE (a->writePresetFile (record));
    const auto file = *a->getPresetFile (record);
    const auto stored = readBytes (file);

    // A second engine, started afresh over the same folders, reads the file.
    Library b (root.getFile());
    ASSERT_EQ (b->getSnapshotList (ModuleType::AdsrEnvelope).size(), 1);
    const auto document = readDocument (file);
    ASSERT_NE (document, nullptr);
    const auto result = b.load (*document);
    EXPECT_TRUE (result.applied);
    EXPECT_EQ (result.dropped, 0);
    EXPECT_EQ (result.clamped, 0);

    auto expected = capture (a);
    const float zero = 0.0f;
    std::memcpy (&expected.valueBits[(size_t) tiny], &zero, sizeof (zero));
    const auto got = capture (b);
    EXPECT_TRUE (got == expected) << describeDifference (got, expected);
    EXPECT_TRUE (b->getSlotModel (12)->alternatives[0]->usesSnapshot);

    // Written again, byte for byte the same file.
    EXPECT_EQ (blobOf (b, record), stored);
}
} // namespace round_trip_test
