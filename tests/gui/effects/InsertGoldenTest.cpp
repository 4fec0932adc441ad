// Golden screenshots of INSERTFX1 showing the crusher and the parametric
// equaliser, switched on, as our own build draws them.

#include "InsertFxFixture.h"

#include "tests/support/gui/ImageProbes.h"

namespace insert_golden_test
{
namespace
{
using namespace insertfxtest;

class InsertGolden : public InsertFxArea
{
protected:
    // Builds set 0's slot showing panel `kind` switched on, then writes each row's value. The
    // final deliver lets those writes reach the controls before the snapshot, so the image shows
    // the given values rather than the defaults.
    juce::Image slotImage (int kind, std::initializer_list<std::pair<int, float>> values)
    {
        build (0, kind);
        for (auto [row, value] : values)
            editor().setParameter (row, value);
        deliver();
        return guitest::snapshot (*slot);
    }
};

TEST_F (InsertGolden, CrusherOn)
{
    // Rows 135 to 138 are the crusher's mix, first knob, second knob and out in set 1, as the
    // bindings table of the panels test lists them.
    const auto image = slotImage (6, { { 135, 0.7f }, { 136, 0.3f }, { 137, 0.6f }, { 138, 0.4f } });
    expectMatchesGolden (image, "insertfx1_crusher", guitest::GoldenTolerance { 3, 40 });
}

TEST_F (InsertGolden, ParametricEqualiserOn)
{
    // Rows 116 to 123 cover the parametric panel in set 1: mix, both bands' frequency and gain
    // rows with the rows between them, and out.
    const auto image = slotImage (3, { { 116, 0.8f }, { 117, 0.35f }, { 118, 0.4f }, { 119, 0.85f },
                                       { 120, 0.78f }, { 121, 0.8f }, { 122, 0.2f }, { 123, 0.5f } });
    expectMatchesGolden (image, "insertfx1_parametric_eq", guitest::GoldenTolerance { 3, 40 });
}

TEST_F (InsertGolden, MouthFilterOn)
{
    // Rows 103 to 106 are the three shape boxes and the fader; mix and out keep their defaults.
    const auto image = slotImage (0, { { 103, 0.0f }, { 104, 0.5f }, { 105, 1.0f }, { 106, 0.3f } });
    expectMatchesGolden (image, "insertfx1_mouth_filter", guitest::GoldenTolerance { 3, 40 });
}
} // namespace
} // namespace insert_golden_test
