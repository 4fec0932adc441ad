// An editor nobody touches: its periodic work rides the one display clock,
// parts with nothing to show do not tick, nothing asks to be repainted, and
// a window with nothing to repaint lets JUCE's refresh timer rest.
// Counted over a fixed span of pumped messages: the clock's ticks, the wakes
// of JUCE's timer thread (one or two per timer firing, whoever's timer it
// is) against those of an empty window, and the repaint passes over the
// editor.

#include "framework/DisplayClock.h"
#include "gui/editor/OrvaneMainPanel.h"
#include "gui/editor/OrvaneToolBar.h"
#include "gui/framework/MeterComponent.h"
#include "tests/gui/editor/ProductEditorFixture.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/gui/GuiTestSeams.h"

#include <gtest/gtest.h>


namespace idle_editor_test
{
namespace
{
constexpr int spanMs = 2000;

// Voluntary context switches of JUCE's timer thread so far: it sleeps until
// the next timer is due, so each firing of any timer is one more.
long timerThreadWakes()
{
    long total = -1;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        if (task.getChildFile ("comm").loadFileAsString().trim() != "JUCE Timer")
            continue;
        juce::StringArray lines;
        task.getChildFile ("status").readLines (lines);
        for (const auto& line : lines)
            if (line.startsWith ("voluntary_ctxt_switches:"))
                total = line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
    }
    return total;
}

// The timer thread's wakes over a span and the refreshes of a window's
// display in it (JUCE's own per-window timer, which drives its repaints).
struct Span
{
    long wakes = 0;
    int refreshes = 0;
};

Span measure (juce::Component& window)
{
    int refreshes = 0;
    juce::VBlankAttachment refresh (&window, [&refreshes] { ++refreshes; });
    const auto before = timerThreadWakes();
    testsupport::pumpFor (spanMs);
    return { timerThreadWakes() - before, refreshes };
}

// An empty window of the editor's size: what one timer firing costs in wakes
// on this machine now.
double wakesPerFiring()
{
    juce::Component empty;
    empty.setBounds (0, 0, 1069, 682);
    empty.addToDesktop (0);
    empty.setVisible (true);
    testsupport::pumpFor (300);
    const auto span = measure (empty);
    empty.removeFromDesktop();
    return span.refreshes > 0 ? (double) span.wakes / span.refreshes : 0.0;
}

// Lies over the whole editor: painted in every repaint pass that touches it.
struct PaintCounter : juce::Component
{
    PaintCounter()
    {
        setInterceptsMouseClicks (false, false);
        setOpaque (false);
    }
    void paint (juce::Graphics&) override { ++paints; }
    int paints = 0;
};

class IdleEditor : public editortest::ProductEditorFixture
{
};

TEST_F (IdleEditor, WakesOnlyForTheDisplayClockAndRepaintsNothing)
{
    const auto perFiring = wakesPerFiring();
    ASSERT_GT (perFiring, 0.0) << "no JUCE timer thread, or no display refresh";

    start();
    show();
    PaintCounter counter;
    editor().addAndMakeVisible (counter);
    counter.setBounds (editor().getLocalBounds());
    // Past the start: the deferred OpenGL decision taken, the first paints
    // done (none for 300 ms).
    int lastPaints = -1;
    auto quietSince = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (testsupport::pumpMessages ([&]
                                            {
                                                const auto now = juce::Time::getMillisecondCounterHiRes();
                                                if (counter.paints != lastPaints)
                                                {
                                                    lastPaints = counter.paints;
                                                    quietSince = now;
                                                }
                                                return ! editor().isTimerRunning() && counter.paints > 0 && now - quietSince >= 300.0;
                                            },
                                            30000));

    // Timer firings in the span, from the wakes: allowed are the display's
    // refreshes, the clock's ticks, the real-time route's slow backstop and
    // JUCE's pointer watch for the focus rule (100 ms each), with a quarter
    // to spare. One part back on a timer of its own at a few milliseconds
    // is hundreds more, in every span; a span a busy machine filled with
    // stray wakes is measured again (three spans at most), and the last is
    // judged.
    const juce::SharedResourcePointer<DisplayClock> clock;
    counter.paints = 0;
    Span span;
    long ticks = 0;
    double firings = 0.0, allowed = 0.0;
    for (int take = 0; take < 3 && (take == 0 || firings > allowed); ++take)
    {
        const auto ticksBefore = DisplayClock::getNumTicks();
        span = measure (editor());
        ticks = (long) (DisplayClock::getNumTicks() - ticksBefore);
        firings = (double) span.wakes / perFiring;
        allowed = 1.25 * (span.refreshes + ticks + 2 * (spanMs / 100)) + 20;
    }

    // The clock runs at its rate and no faster: the output levels are read
    // and MOD1's envelope looks for playing voices.
    EXPECT_GT (ticks, 0);
    EXPECT_LE (ticks, spanMs / DisplayClock::periodMs + 5);
    // The meters at rest and the switched-off panels do not tick.
    EXPECT_LE (clock->getNumTickingClients(), 2);
    EXPECT_FALSE (guitest::toolBarLeftMeter (mainPanel().getToolBar()).isTicking());
    EXPECT_FALSE (guitest::toolBarRightMeter (mainPanel().getToolBar()).isTicking());

    EXPECT_LE (firings, allowed) << span.wakes << " wakes, " << perFiring << " per firing, " << span.refreshes
                                 << " refreshes, " << ticks << " clock ticks";

    // Nothing changes on the screen, so nothing is painted.
    EXPECT_EQ (counter.paints, 0);
    editor().removeChildComponent (&counter);
}

// JUCE's per-window refresh timer (100 Hz on a display that reports no
// refresh rate, as this one) rests while the window has nothing to repaint
// and nobody listens for refreshes, and a repaint still comes promptly.
TEST_F (IdleEditor, AWindowWithNothingToRepaintLetsItsRefreshTimerRest)
{
    const auto perFiring = wakesPerFiring();
    ASSERT_GT (perFiring, 0.0) << "no JUCE timer thread, or no display refresh";

    PaintCounter window;
    window.setOpaque (true);
    window.setBounds (0, 0, 400, 300);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (testsupport::pumpMessages ([&window] { return window.paints > 0; }));
    testsupport::pumpFor (300);

    // Timer firings in the span: the resting timer's two a second and
    // JUCE's pointer watch for the focus rule (100 ms), with room to spare;
    // at 100 Hz the refresh timer alone would fire 200 times.
    const auto before = timerThreadWakes();
    testsupport::pumpFor (spanMs);
    const auto firings = (double) (timerThreadWakes() - before) / perFiring;
    EXPECT_LE (firings, 1.25 * (spanMs / 500 + spanMs / 100) + 20) << perFiring << " wakes per firing";

    // A repaint of the resting window is dispatched one refresh period after
    // it is asked for, not at the resting timer's next firing (half a second
    // apart): over rounds asked at random points of that half second, the
    // wait averages a few milliseconds, not a quarter of a second.
    constexpr int rounds = 8;
    double totalMs = 0.0;
    for (int round = 0; round < rounds; ++round)
    {
        testsupport::pumpFor (100 + 37 * round);
        const int paintsBefore = window.paints;
        const auto asked = juce::Time::getMillisecondCounterHiRes();
        window.repaint();
        ASSERT_TRUE (testsupport::pumpMessages ([&] { return window.paints > paintsBefore; }));
        totalMs += juce::Time::getMillisecondCounterHiRes() - asked;
    }
    EXPECT_LT (totalMs / rounds, 150.0);
    window.removeFromDesktop();
}
} // namespace
} // namespace idle_editor_test
