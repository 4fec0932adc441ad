// A host that inserts and removes the instrument again and again, its editor
// shown each time, must get back what each instance took: whatever an
// instance keeps (caches, fonts, images, listeners, registries) is shared
// once per process or goes with it. Measured as the resident size of the
// process after the first cycles, which fill the shared caches. The editor
// draws as it does on this display (without OpenGL: a software renderer).

#include "tests/gui/editor/ProductEditorFixture.h"
#include "tests/presets/LibraryTestSupport.h"
#include "tests/support/ResidentMemory.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <fstream>
#include <string>

namespace
{
using testsupport::residentMB;

double heapMB()
{
    return (double) mallinfo2().uordblks / 1048576.0;
}

using EditorLifetimeMemory = editortest::ProductEditorFixture;
} // namespace

TEST_F (EditorLifetimeMemory, AHundredInstancesWithTheirEditorKeepNothing)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed memory; its leak check covers this tree";
#endif
    constexpr int cycles = 100;
    constexpr int warmUp = 10;

    double residentAfterWarmUp = 0.0, heapAfterWarmUp = 0.0;
    for (int i = 1; i <= cycles; ++i)
    {
        start();
        if (HasFatalFailure())
            return;
        show().performAnyPendingRepaintsNow();
        deleteEditor();
        real.reset();
        librarytest::deliverQueued();

        if (i == warmUp)
        {
            malloc_trim (0);
            residentAfterWarmUp = residentMB();
            heapAfterWarmUp = heapMB();
        }
    }
    malloc_trim (0);
    const auto growth = residentMB() - residentAfterWarmUp;
    RecordProperty ("resident_kb_per_cycle", (int) std::lround (growth * 1024.0 / (cycles - warmUp)));
    RecordProperty ("heap_kb_per_cycle", (int) std::lround ((heapMB() - heapAfterWarmUp) * 1024.0 / (cycles - warmUp)));
    EXPECT_LE (growth, 1.0) << "MB kept by " << (cycles - warmUp) << " instances with their editor";
}
