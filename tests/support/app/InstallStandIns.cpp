// Compiled into every program that links the stand-ins (a static library
// would drop an object nothing refers to): the program's processors get the
// stand-in preset library and editor unless a test installs its own.
#include "tests/support/app/StandInEditor.h"
#include "tests/support/app/StandInPresetManager.h"

namespace
{
[[maybe_unused]] const bool standInsInstalled = []
{
    StandInPresetManager::install();
    StandInEditor::install();
    return true;
}();
} // namespace
