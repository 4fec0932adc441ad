// How the end-to-end fixture starts a program: one that ends before it is up
// is told at once with how it ended, and one that quit as the second
// instance is started again. Stand-in programs (shell scripts) play each part.

#include "tests/app/standalone/EndToEndFixture.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace standalonetest;

namespace start_until_up_test
{
namespace
{
struct StartRow
{
    const char* name;
    const char* script;   // run in the test's folder
    bool comesUp;         // it writes "up" there
    const char* said;     // in the failure when it does not come up
    int starts;
};

std::ostream& operator<< (std::ostream& os, const StartRow& row) { return os << row.name; }

const StartRow startRows[] = {
    { "crashes", "kill -SEGV $$", false, "killed by signal 11", 1 },
    { "exits_with_an_error", "exit 3", false, "exit code 3", 1 },
    // Only a quit that says why is taken for the second instance.
    { "quits_without_a_word", "exit 0", false, "exit code 0", 1 },
    { "second_instance_first",
      "if [ ! -e started ]; then : > started; echo 'Orvane2 is already running' >&2; exit 0; fi; : > up; exec sleep 60",
      true, "", 2 },
};

class StartUntilUp : public EndToEndFixture, public ::testing::WithParamInterface<StartRow>
{
protected:
    StartUntilUp() : EndToEndFixture ({ "" })
    {
        const auto script = root / "program.sh";
        script.replaceWithText ("#!/bin/sh\ncd '" + root.getFile().getFullPathName() + "' || exit 99\n" + GetParam().script + "\n", false, false, "\n");
        script.setExecutePermission (true);
        program.path = script.getFullPathName().toStdString();
    }

    bool isUp() const { return (root / "up").existsAsFile(); }
};
} // namespace

TEST_P (StartUntilUp, SaysHowAProgramEndedBeforeItCameUpAndStartsASecondInstanceAgain)
{
    const auto& row = GetParam();
    bool cameUp = false;
    if (row.comesUp)
        cameUp = startUntilUp ([this] { return isUp(); }, 20);
    else
        EXPECT_NONFATAL_FAILURE (cameUp = startUntilUp ([this] { return isUp(); }, 20), row.said);
    EXPECT_EQ (cameUp, row.comesUp);
    EXPECT_EQ (numStarted, row.starts);

    // Started in the background, the stand-in ignores TearDown's SIGINT.
    for (auto& process : applications)
        process->stop();
}

INSTANTIATE_TEST_SUITE_P (Starts, StartUntilUp, ::testing::ValuesIn (startRows),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace start_until_up_test
