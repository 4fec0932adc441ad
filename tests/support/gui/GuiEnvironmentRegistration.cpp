// Compiled into each program that links the GUI harness.
#include "tests/support/EnvironmentHooks.h"
#include "tests/support/gui/GuiTestEnvironment.h"

namespace
{
[[maybe_unused]] const bool guiEnvironmentRegistered
    = testsupport::registerEnvironmentAfterStartUp (&guitest::makeGuiEnvironment);
}
