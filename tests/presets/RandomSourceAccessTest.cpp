// The library hands out the source its randomiser draws from, so the
// settings page's slot kinds and the module values share one source.

#include "presets/OrvanePresetManager.h"
#include "tests/presets/PresetTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace random_source_access_test
{
namespace
{
class FixedSource final : public RandomSource
{
public:
    float nextFloat() override { return 0.25f; }
    bool nextBool() override { return true; }
    int nextInt (int n) override { return n - 1; }
};

TEST (RandomSourceAccess, TheSourceSetOrTheProgramWideGenerator)
{
    testsupport::TempFolder root;
    presettest::Library library (root.getFile());

    auto& programWide = library->getRandomSource();
    for (int i = 0; i < 200; ++i)
    {
        const int k = programWide.nextInt (4);
        EXPECT_GE (k, 0);
        EXPECT_LT (k, 4);
    }

    FixedSource fixed;
    library->setRandomSource (&fixed);
    EXPECT_EQ (&library->getRandomSource(), &fixed);
    EXPECT_EQ (library->getRandomSource().nextInt (7), 6);

    library->setRandomSource (nullptr);
    EXPECT_EQ (&library->getRandomSource(), &programWide);
}
} // namespace
} // namespace random_source_access_test
