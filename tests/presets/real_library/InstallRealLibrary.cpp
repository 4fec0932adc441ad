// The audio processor's own tests, run with the real preset library in place
// of the test stand-in: every test starts with installPresetLibrary(),
// so a test that installs a double of its own leaves the next one unharmed.

#include "presets/PresetLibraryInstaller.h"

#include <gtest/gtest.h>

namespace
{
class InstallRealLibraryBeforeEachTest : public ::testing::EmptyTestEventListener
{
    void OnTestStart (const ::testing::TestInfo&) override { installPresetLibrary(); }
};

struct Registration
{
    Registration() { ::testing::UnitTest::GetInstance()->listeners().Append (new InstallRealLibraryBeforeEachTest()); }
};

[[maybe_unused]] const Registration registration;
} // namespace
