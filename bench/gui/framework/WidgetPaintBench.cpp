// Paint time of the widgets at the sizes their panels give them, into a
// software ARGB image; one repaint of the five widget-family panels; and the
// sync knob's division lookup.

#include "tests/support/gui/QuietEditor.h"
#include "framework/ZEKGUIConnectionManager.h"
#include "gui/framework/MeterComponent.h"
#include "gui/framework/OrvaneKnob.h"
#include "gui/framework/OrvaneLabel.h"
#include "gui/framework/OrvaneLookAndFeel.h"
#include "gui/framework/OrvaneSlider.h"
#include "gui/framework/OrvaneSyncKnob.h"
#include "gui/framework/OrvaneToggleButton_V2.h"
#include "gui/framework/TextArrowButton.h"
#include "gui/framework/ZEKComboBox.h"
#include "gui/framework/ZEKEditorInterface.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

// The product look-and-feel as the default for the widgets' fonts.
struct ProductLook
{
    // Widgets built after this point pick up the product look-and-feel for their fonts.
    ProductLook() { juce::LookAndFeel::setDefaultLookAndFeel (&lnf); }
    // Resetting the default to null on destruction means no default refers to lnf once it is gone.
    ~ProductLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    OrvaneLookAndFeel lnf;
};

// The image is created once, cleared, and then painted over each iteration without being cleared
// again, so only painting is timed. The component must already have its size, because the image
// takes the component's width and height.
void paintRepeatedly (benchmark::State& state, juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        // Passing true makes the paint ignore the component's alpha level.
        c.paintEntireComponent (g, true);
        // ClobberMemory makes the painted pixels count as observed, so the paint cannot be
        // dropped.
        benchmark::ClobberMemory();
    }
}

void BM_PaintKnob36 (benchmark::State& state)
{
    ProductLook look;
    // QuietEditor serves as the editor interface these widgets require.
    QuietEditor editor;
    OrvaneKnob knob ("k", &editor, 1, 3, false, juce::Colour (0xFFFED114));
    // The knob gets its position from placeAt rather than setBounds; the label records the
    // resulting 36 px size.
    knob.placeAt (0, 0);
    // dontSendNotification sets the drawn value without notifying listeners, so only painting is
    // measured.
    knob.setValue (0.6, juce::dontSendNotification);
    paintRepeatedly (state, knob);
    state.SetLabel ("scaled strip frame and base, 36 px");
}
BENCHMARK (BM_PaintKnob36)->Unit (benchmark::kMicrosecond);

void BM_PaintSlider (benchmark::State& state)
{
    ProductLook look;
    QuietEditor editor;
    OrvaneSlider slider ("s", &editor, 1, true, 0, juce::Colour (0xFFFED114));
    slider.setBounds (0, 0, 100, 10);
    slider.setValue (0.3, juce::dontSendNotification);
    paintRepeatedly (state, slider);
}
BENCHMARK (BM_PaintSlider)->Unit (benchmark::kMicrosecond);

void BM_PaintComboBox (benchmark::State& state)
{
    ProductLook look;
    QuietEditor editor;
    ZEKComboBox box ("mode", &editor, 1);
    box.addItem ("up", 1);
    box.addItem ("down", 2);
    // Selecting id 2 makes the box show "down", giving it text to paint.
    box.setSelectedId (2, juce::dontSendNotification);
    box.setBounds (0, 0, 90, 20);
    paintRepeatedly (state, box);
    state.SetLabel ("box and its text label");
}
BENCHMARK (BM_PaintComboBox)->Unit (benchmark::kMicrosecond);

void BM_PaintLabel (benchmark::State& state)
{
    ProductLook look;
    // The label is built without an editor; it takes its text, justification and a 13-point size
    // directly.
    OrvaneLabel label ("l", "Cutoff", juce::Justification::centred, false, 13.0f);
    label.setBounds (0, 0, 70, 18);
    paintRepeatedly (state, label);
}
BENCHMARK (BM_PaintLabel)->Unit (benchmark::kMicrosecond);

void BM_PaintToggleV2 (benchmark::State& state)
{
    ProductLook look;
    QuietEditor editor;
    OrvaneToggleButton_V2 toggle ("on", &editor, 1);
    toggle.setBounds (0, 0, 35, 17);
    paintRepeatedly (state, toggle);
}
BENCHMARK (BM_PaintToggleV2)->Unit (benchmark::kMicrosecond);

void BM_PaintTextArrowButtonLayout3 (benchmark::State& state)
{
    ProductLook look;
    TextArrowButton button ("title");
    button.text = "Filter";
    button.layoutMode = 3;
    button.showArrow = true;
    button.setBounds (0, 0, 120, 24);
    paintRepeatedly (state, button);
}
BENCHMARK (BM_PaintTextArrowButtonLayout3)->Unit (benchmark::kMicrosecond);

void BM_PaintMeter (benchmark::State& state)
{
    // No ProductLook here: the meter is painted with whatever default look-and-feel is in effect.
    MeterComponent meter;
    meter.setBounds (0, 0, 40, 12);
    meter.setLevel (0.6f);
    paintRepeatedly (state, meter);
}
BENCHMARK (BM_PaintMeter)->Unit (benchmark::kMicrosecond);

// A panel as large as the five family panels together, with a representative
// mix: 10 knobs, 6 sliders, 4 combos, 12 toggles, 10 labels, 4 title buttons, 2 meters.
void BM_PaintWidgetPanels (benchmark::State& state)
{
    ProductLook look;
    QuietEditor editor;
    juce::Component panel;
    panel.setSize (420, 410);
    // The panel does not own its children; this vector deletes them when the function returns.
    std::vector<std::unique_ptr<juce::Component>> owned;
    // Places a widget, adds it to the panel as a visible child and takes ownership of it. Every
    // widget below goes through this.
    auto add = [&] (juce::Component* c, juce::Rectangle<int> r)
    {
        c->setBounds (r);
        panel.addAndMakeVisible (c);
        owned.emplace_back (c);
    };
    for (int i = 0; i < 10; ++i)
        add (new OrvaneKnob ("k", &editor, i, 3, i % 2 == 0, juce::Colour (0xFFFED114)), { 10 + (i % 5) * 45, 10 + (i / 5) * 45, 36, 36 });
    for (int i = 0; i < 6; ++i)
        add (new OrvaneSlider ("s", &editor, i, false, 0, juce::Colour (0xFFFED114)), { 10 + (i % 3) * 110, 110 + (i / 3) * 20, 100, 10 });
    for (int i = 0; i < 4; ++i)
    {
        auto* box = new ZEKComboBox ("c", &editor, i);
        box->addItem ("item", 1);
        box->setSelectedId (1, juce::dontSendNotification);
        add (box, { 10 + i * 100, 160, 90, 20 });
    }
    for (int i = 0; i < 12; ++i)
        add (new OrvaneToggleButton_V2 ("on", &editor, i), { 10 + (i % 6) * 40, 200 + (i / 6) * 22, 35, 17 });
    for (int i = 0; i < 10; ++i)
        add (new OrvaneLabel ("l", "Label " + juce::String (i), juce::Justification::centred, false, 13.0f), { 10 + (i % 5) * 80, 260 + (i / 5) * 20, 70, 18 });
    for (int i = 0; i < 4; ++i)
    {
        auto* b = new TextArrowButton ("t");
        b->text = "Module";
        b->layoutMode = 3;
        b->showArrow = true;
        add (b, { 10 + i * 100, 310, 95, 24 });
    }
    for (int i = 0; i < 2; ++i)
    {
        auto* m = new MeterComponent();
        m->setLevel (0.5f);
        add (m, { 10 + i * 50, 350, 40, 12 });
    }
    // 10 + 6 + 4 + 12 + 10 + 4 + 2 = 48 widgets, matching the label set below.
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        panel.paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
    state.SetLabel ("48 widgets");
    // The children are detached from the panel before the owned vector deletes them at scope end.
    panel.removeAllChildren();
}
BENCHMARK (BM_PaintWidgetPanels)->Unit (benchmark::kMillisecond);

void BM_SyncDivisionLookup (benchmark::State& state)
{
    double v = 0.0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (OrvaneSyncKnob::divisionText (v));
        // The input advances by 0.037 and wraps by subtraction, keeping the remainder: 0.999
        // becomes 1.036 and then 0.036. Successive cycles therefore visit shifted values.
        v += 0.037;
        if (v > 1.0)
            v -= 1.0;
    }
}
BENCHMARK (BM_SyncDivisionLookup);
} // namespace
