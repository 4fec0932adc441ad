#include "framework/ZEKMessageBroadcaster.h"
#include "tests/support/EnvironmentHooks.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/RunStatus.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Creates the message manager once per executable, on the main thread.
class MessageManagerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        juce::initialiseJuce_GUI();
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        // The bus's real-time route is a queue of our own: flush it too.
        testsupport::addDrainHook ([] { ZEKMessageBroadcaster::drainRealtimeQueue(); });
    }

    void TearDown() override
    {
        testsupport::drainMessages();
        juce::shutdownJuce_GUI();
    }
};

// Delivers what a test left queued so nothing leaks into the next test.
class DrainAfterEachTest : public ::testing::EmptyTestEventListener
{
    void OnTestEnd (const ::testing::TestInfo&) override { testsupport::drainMessages(); }
};
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new MessageManagerEnvironment());
    // Set up after JUCE has started, torn down before it stops.
    testsupport::addEnvironmentsAfterStartUp();
    ::testing::UnitTest::GetInstance()->listeners().Append (new DrainAfterEachTest());
    return testsupport::exitStatusOf (RUN_ALL_TESTS());
}
