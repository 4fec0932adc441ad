#include "tests/support/gui/RealProcessorFixture.h"

#include "app/OrvaneAudioProcessor.h"
#include "tests/app/ProcessorTestSupport.h"
#include "tests/support/gui/GuiTestEnvironment.h"

namespace guitest
{
namespace
{
// Runs before the processor is made (a base initialised first).
juce::File preparedRoot (const juce::File& root)
{
    ensureFactoryWavetables();
    proctest::resetApplicationFiles();
    return root;
}
} // namespace

RealProcessorFixture::RealProcessorFixture() : real (preparedRoot (presetRoot.getFile()))
{
    // The start-up's own news (the first preset's mappings) are not the test's.
    deliver();
}

RealProcessorFixture::~RealProcessorFixture()
{
    deleteEditor();
    deliver();
}

TestEditor& RealProcessorFixture::editor()
{
    auto* made = dynamic_cast<TestEditor*> (real->createEditorIfNeeded());
    EXPECT_NE (made, nullptr);
    return *made;
}

void RealProcessorFixture::deleteEditor()
{
    if (auto* active = real->getActiveEditor())
        delete active;
}
} // namespace guitest
