// Instances in one host process share the global controller mappings through
// one file: an instance reads it when it starts, and each change an instance
// makes rewrites the file with that instance's whole set. So the next instance
// to start gets the set of the last one that wrote, never a mixture.

#include "engine/CCMapping.h"
#include "engine/MidiMessageProcessor.h"
#include "framework/ModuleNames.h"
#include "tests/app/ProcessorTestSupport.h"
#include "tests/support/OutputCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>

namespace shared_mapping_file_test
{
using namespace proctest;

namespace
{
using Pairs = std::set<std::pair<int, int>>;   // controller, parameter

Pairs pairsOf (const std::vector<CCMappingEntry>& entries)
{
    Pairs pairs;
    for (const auto& e : entries)
        pairs.insert ({ e.controller, e.parameter });
    return pairs;
}

Pairs globalSetOf (OrvaneAudioProcessor& processor)
{
    return pairsOf (processor.getMidiProcessorObject()->getGlobalMappings());
}

// A controller learned for the parameter and made global, as the editor does.
void mapGlobally (OrvaneAudioProcessor& processor, int controller, int parameter)
{
    auto& midi = *processor.getMidiProcessorObject();
    ASSERT_EQ (midi.setLearnTarget (parameter), 0);
    ASSERT_EQ (midi.learn (controller), 0);
    ASSERT_EQ (midi.setMappingScope (controller, parameter, 0, 0.0f, 1.0f), 0);
}

class SharedMappingFile : public ::testing::Test
{
protected:
    void SetUp() override { resetApplicationFiles(); }
};
} // namespace

TEST_F (SharedMappingFile, TheNextInstanceToStartGetsTheLastWritersWholeSet)
{
    const int attack = parameterIndex (0, ModuleType::AdsrEnvelope, 1, "Attack");
    const int decay = parameterIndex (0, ModuleType::AdsrEnvelope, 1, "Decay");
    const int release = parameterIndex (0, ModuleType::AdsrEnvelope, 1, "Release");
    const auto file = applicationRoot().getChildFile (CCMappingFile::fileName);

    auto a = makeProcessor();
    mapGlobally (*a, 20, attack);

    // B starts after A wrote: it has A's mapping.
    auto b = makeProcessor();
    EXPECT_EQ (globalSetOf (*b), (Pairs { { 20, attack } }));

    mapGlobally (*b, 21, decay);
    EXPECT_EQ (pairsOf (CCMappingFile::readFile (file)), (Pairs { { 20, attack }, { 21, decay } }));

    // A never saw B's change; its next change writes A's own set, whole.
    mapGlobally (*a, 22, release);
    EXPECT_EQ (pairsOf (CCMappingFile::readFile (file)), (Pairs { { 20, attack }, { 22, release } }));

    auto c = makeProcessor();
    EXPECT_EQ (globalSetOf (*c), (Pairs { { 20, attack }, { 22, release } }));

    // Running instances keep their own sets.
    EXPECT_EQ (globalSetOf (*b), (Pairs { { 20, attack }, { 21, decay } }));

    // An instance going away writes nothing over the last writer's file.
    b.reset();
    EXPECT_EQ (pairsOf (CCMappingFile::readFile (file)), (Pairs { { 20, attack }, { 22, release } }));
}
// A mapping file that is not read is said once per start, and the start
// reads it once.
TEST_F (SharedMappingFile, AFileThatIsNotReadIsSaidOncePerStart)
{
    const auto file = applicationRoot().getChildFile (CCMappingFile::fileName);
    struct Row
    {
        const char* what;
        std::function<void()> arrange;
    };
    const Row rows[] = {
        { "not a mapping document", [&] { ASSERT_TRUE (file.replaceWithText ("not a mapping")); } },
        { "a folder in its place", [&] { ASSERT_TRUE (file.createDirectory().wasOk()); } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        file.deleteRecursively();
        row.arrange();
        std::string text;
        {
            testsupport::StderrCapture errors;
            auto processor = makeProcessor();
            text = errors.text();
            EXPECT_TRUE (globalSetOf (*processor).empty());
        }
        int lines = 0;
        for (std::size_t at = text.find ("CCMapping.ccm\" is not read"); at != std::string::npos;
             at = text.find ("CCMapping.ccm\" is not read", at + 1))
            ++lines;
        EXPECT_EQ (lines, 1) << text;
        file.deleteRecursively();
    }
}
} // namespace shared_mapping_file_test
