/*
 * Registered makers live in a function-local list, built on first use, so a static initialiser can
 * register before main. Null makers are ignored.
 */
#include "tests/support/EnvironmentHooks.h"

#include <vector>

namespace testsupport
{
namespace
{
std::vector<EnvironmentMaker>& makers()
{
    static std::vector<EnvironmentMaker> list;
    return list;
}
} // namespace

bool registerEnvironmentAfterStartUp (EnvironmentMaker maker)
{
    if (maker != nullptr)
        makers().push_back (maker);
    return true;
}

void addEnvironmentsAfterStartUp()
{
    for (auto maker : makers())
        ::testing::AddGlobalTestEnvironment (maker());
}
} // namespace testsupport
