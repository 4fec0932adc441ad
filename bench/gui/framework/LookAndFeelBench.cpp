// The look-and-feels' costs that the interface pays often: constructing one
// (the module-kind menu makes a ZEKLookAndFeel2 per opening; each makes four
// typefaces), asking a font getter, and painting a 20-item popup menu.

#include "gui/framework/OrvaneLookAndFeel.h"
#include "gui/framework/OrvaneFontManager.h"
#include "gui/framework/ZEKLookAndFeel2.h"

#include <benchmark/benchmark.h>

namespace
{
template <typename LookAndFeelType>
void BM_ConstructLookAndFeel (benchmark::State& state)
{
    for (auto _ : state)
    {
        LookAndFeelType lnf;
        benchmark::DoNotOptimize (lnf.getFontManager());
    }
    state.SetLabel ("four typefaces from the embedded fonts");
}
BENCHMARK_TEMPLATE (BM_ConstructLookAndFeel, OrvaneLookAndFeel)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (BM_ConstructLookAndFeel, ZEKLookAndFeel2)->Unit (benchmark::kMicrosecond);

void BM_FontGetter (benchmark::State& state)
{
    OrvaneFontManager manager;
    for (auto _ : state)
    {
        auto font = manager.getPopupMenuFont();
        benchmark::DoNotOptimize (font);
    }
}
BENCHMARK (BM_FontGetter);

// 20 items as a popup window lays them out: 18 text items (two inactive, one
// ticked, one with a sub-menu), two separators; the highlight on item 3.
void BM_PaintPopupMenu (benchmark::State& state)
{
    OrvaneLookAndFeel lnf;
    constexpr int width = 180, itemHeight = 22, items = 20;
    juce::Image image (juce::Image::ARGB, width, items * itemHeight + 8, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        lnf.drawPopupMenuBackground (g, width, image.getHeight());
        for (int i = 0; i < items; ++i)
        {
            const bool separator = i == 6 || i == 13;
            const juce::Rectangle<int> area (4, 4 + i * itemHeight, width - 8, separator ? 9 : itemHeight);
            lnf.drawPopupMenuItem (g, area, separator, i != 10 && i != 11, i == 3, i == 1, i == 15,
                                   "Menu item " + juce::String (i), {}, nullptr, nullptr);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_PaintPopupMenu)->Unit (benchmark::kMicrosecond);
}
