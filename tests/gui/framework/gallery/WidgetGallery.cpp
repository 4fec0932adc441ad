/*
 * Builds the widget gallery's five fixed-state panels, each a FamilyPanel holding framework
 * controls at set bounds and values, all bound to a GalleryEditor. makeWidgetPanel maps a family
 * index to its builder. WidgetGalleryContent calls it for every index against its own editor and
 * stacks the panels 4 px apart, the same layout the end-to-end test rebuilds from the goldens'
 * heights. Where a control takes an editor index, the builder writes that index into editor.values
 * before adding the control. Indices it never writes read back as 0.0f. The window shows this
 * content under a toolkit-drawn, fixed-size title bar.
 */
#include "tests/gui/framework/gallery/WidgetGallery.h"

#include "gui/framework/MeterComponent.h"
#include "gui/framework/OrvaneDualToggleButton_V2.h"
#include "gui/framework/OrvaneKnob.h"
#include "gui/framework/OrvaneLabel.h"
#include "gui/framework/OrvaneLogoButton.h"
#include "gui/framework/OrvaneNoHighlightToggleButton.h"
#include "gui/framework/Orvane2dToggleButton.h"
#include "gui/framework/OrvaneSlider.h"
#include "gui/framework/OrvaneSyncKnob.h"
#include "gui/framework/OrvaneToggleButton_V2.h"
#include "gui/framework/SnapShotTextArrowButton.h"
#include "gui/framework/TextArrowButton.h"
#include "gui/framework/ZEK2dArrowButton.h"
#include "gui/framework/ZEK2dButton.h"
#include "gui/framework/ZEK2dPresetSaveButton.h"
#include "gui/framework/ZEK2dToggleButton.h"
#include "gui/framework/ZEK3DArrowButton.h"
#include "gui/framework/ZEK3DToggleButton.h"
#include "gui/framework/ZEK3dButton.h"
#include "gui/framework/ZEKBPMEditor.h"
#include "gui/framework/ZEKBottomTabButton.h"
#include "gui/framework/ZEKBrowserAddButton.h"
#include "gui/framework/ZEKBrowserDelButton.h"
#include "gui/framework/ZEKComboBox.h"
#include "gui/framework/ZEKLoopSelection.h"
#include "gui/framework/ZEKNoteToggleButton.h"
#include "gui/framework/ZEKPresetButton.h"
#include "gui/framework/ZEKRandomButton.h"
#include "gui/framework/ZEKResetButton.h"
#include "gui/framework/ZEKSliderLabel.h"
#include "gui/framework/ZEKYesNoButton.h"

namespace gallery
{
namespace
{
std::unique_ptr<FamilyPanel> makeKnobsAndSliders (GalleryEditor& editor)
{
    // A 300 x 90 panel, matching the height the end-to-end test reads back from this family's
    // golden.
    auto panel = std::make_unique<FamilyPanel> (300, 90);
    const float values[] = { 0.0f, 0.35f, 1.0f };
    // Three knobs at x 10, 55 and 100 (10 + i * 45) show values 0, 0.35 and 1.
    for (int i = 0; i < 3; ++i)
    {
        // Empty bounds make add skip setBounds, so placeAt positions the knob instead.
        auto& k = panel->add (std::make_unique<OrvaneKnob> ("k", &editor, 20 + i, i == 2 ? 1 : 3, i == 1,
                                                            juce::Colour (0xFFFED114)), {});
        k.placeAt (10 + i * 45, 10);
        k.setValue (values[i], juce::dontSendNotification);
    }
    // The same knob type with its module disabled, at value 0.6.
    auto& off = panel->add (std::make_unique<OrvaneKnob> ("k", &editor, 23, 3, false, juce::Colour (0xFFFA0043)), {});
    off.placeAt (145, 10);
    off.setValue (0.6, juce::dontSendNotification);
    off.setModuleEnabled (false);
    // A sync knob shown with dimmed set.
    auto& dim = panel->add (std::make_unique<OrvaneSyncKnob> ("k", &editor, 24, 3, false, juce::Colour (0xFF00B6E5), 25), {});
    dim.placeAt (190, 10);
    dim.setValue (0.8, juce::dontSendNotification);
    dim.dimmed = true;

    // Sliders take explicit bounds: two horizontal 100 x 10, two vertical 10 x 51.
    auto& h = panel->add (std::make_unique<OrvaneSlider> ("s", &editor, 26, false, 0, juce::Colour (0xFFFED114)), { 10, 60, 100, 10 });
    h.setValue (0.5, juce::dontSendNotification);
    auto& b = panel->add (std::make_unique<OrvaneSlider> ("s", &editor, 27, true, 0, juce::Colour (0xFF2AFEB1)), { 120, 60, 100, 10 });
    b.setValue (0.25, juce::dontSendNotification);
    auto& v = panel->add (std::make_unique<OrvaneSlider> ("s", &editor, 28, false, 1, juce::Colour (0xFFFED114)), { 240, 20, 10, 51 });
    v.setValue (0.7, juce::dontSendNotification);
    // Built with the two-argument constructor, then switched to LinearVertical and shown with its
    // module disabled.
    auto& d = panel->add (std::make_unique<OrvaneSlider> ("s", juce::Colour (0xFFFED114)), { 260, 20, 10, 51 });
    d.setSliderStyle (juce::Slider::LinearVertical);
    d.setValue (0.4, juce::dontSendNotification);
    d.setModuleEnabled (false);
    return panel;
}

std::unique_ptr<FamilyPanel> makeBoxesBracketAndMeter (GalleryEditor& editor)
{
    auto panel = std::make_unique<FamilyPanel> (300, 90);
    // Two items with "down" (id 2) selected, set without notification so nothing is written back.
    auto& combo = panel->add (std::make_unique<ZEKComboBox> ("mode", &editor, 30), { 10, 10, 90, 20 });
    combo.addItem ("up", 1);
    combo.addItem ("down", 2);
    combo.setSelectedId (2, juce::dontSendNotification);
    combo.setModuleAlpha (1.0f);
    // The other constructor, with one item selected.
    auto& plain = panel->add (std::make_unique<ZEKComboBox> ("bank", false), { 110, 8, 90, 24 });
    plain.addItem ("Factory", 1);
    plain.setSelectedId (1, juce::dontSendNotification);

    // Written before the BPM editor is built on index 637, so it reads 128.
    editor.values[637] = 128.0f;
    panel->add (std::make_unique<ZEKBPMEditor> (&editor, 637), { 210, 10, 33, 17 });
    // Range 1 to 32 in steps of 1, with a limit of 32, showing 8.
    auto& voices = panel->add (std::make_unique<ZEKSliderLabel> ("numvoice", &editor, 632, -1), { 250, 10, 35, 17 });
    voices.rangeMinimum = 1.0f;
    voices.rangeMaximum = 32.0f;
    voices.interval = 1.0f;
    voices.limit = 32.0f;
    voices.displayedValue = 8.0f;

    // Indices 40 and 41 hold 4/15 and 7/15, the two ends the loop selection is built on.
    editor.values[40] = 4.0f / 15.0f;
    editor.values[41] = 7.0f / 15.0f;
    auto& loop = panel->add (std::make_unique<ZEKLoopSelection> (juce::Colour (0xFF7AFD00), &editor, 40, 41), { 10, 45, 192, 11 });
    loop.moduleEnabled = true;

    // A meter held at level 0.6.
    auto& meter = panel->add (std::make_unique<MeterComponent>(), { 220, 45, 40, 12 });
    meter.setLevel (0.6f);
    return panel;
}

std::unique_ptr<FamilyPanel> makeToggles (GalleryEditor& editor)
{
    // A 330 x 70 panel, sized to the toggles' right edge at 320.
    auto panel = std::make_unique<FamilyPanel> (330, 70);
    // Index 50 reads 1 and index 51 is never written, so it reads 0. Every toggle below takes one
    // of these two indices, giving both states.
    editor.values[50] = 1.0f;
    panel->add (std::make_unique<OrvaneToggleButton_V2> ("on", &editor, 50), { 10, 10, 35, 17 });
    panel->add (std::make_unique<OrvaneToggleButton_V2> ("off", &editor, 51), { 50, 10, 35, 17 });
    panel->add (std::make_unique<OrvaneDualToggleButton_V2> (&editor, 50, 51, "hi", "lo"), { 90, 10, 35, 33 });
    panel->add (std::make_unique<Orvane2dToggleButton> ("x", &editor, 50, "mono", "poly"), { 130, 10, 45, 18 });
    panel->add (std::make_unique<OrvaneNoHighlightToggleButton> ("x", &editor, 50, "legato", "retrig"), { 180, 10, 50, 18 });
    panel->add (std::make_unique<ZEK3DToggleButton> ("x", &editor, 51, "LP", "HP"), { 235, 10, 40, 18 });
    panel->add (std::make_unique<ZEKNoteToggleButton> ("x", &editor, 50), { 280, 10, 40, 15 });
    // The same yes/no button shown once toggled on and once off.
    auto& yes = panel->add (std::make_unique<ZEKYesNoButton> ("Level"), { 10, 45, 35, 17 });
    yes.setToggleState (true, juce::dontSendNotification);
    panel->add (std::make_unique<ZEKYesNoButton> ("Level"), { 50, 45, 35, 17 });
    // Text colours only; its borders and fills stay the default ones.
    auto& learn = panel->add (std::make_unique<ZEK2dToggleButton> ("midi learn"), { 95, 42, 80, 22 });
    learn.customTextColours = true;
    learn.textOnColour = juce::Colour (0xFFFED114);
    learn.textOffColour = juce::Colour (0xFFB2B2B2);
    // All three custom colour sets enabled and shown toggled on.
    auto& browse = panel->add (std::make_unique<ZEK2dToggleButton> ("characteristics"), { 185, 42, 110, 22 });
    browse.customTextColours = browse.customBorderColours = browse.customFillColours = true;
    browse.textOnColour = juce::Colour (0xFFFED114);
    browse.textOffColour = juce::Colour (0xFF9D9D9D);
    browse.fillColour = juce::Colour (0xFF232323);
    browse.fillOverColour = juce::Colour (0xFF353535);
    browse.borderColour = browse.borderOverColour = juce::Colours::black;
    browse.setToggleState (true, juce::dontSendNotification);
    return panel;
}

std::unique_ptr<FamilyPanel> makeDrawnButtons (GalleryEditor& editor)
{
    // A 420 x 70 panel; the preset button reaches 405.
    auto panel = std::make_unique<FamilyPanel> (420, 70);
    panel->add (std::make_unique<ZEK2dButton> ("copy"), { 10, 10, 60, 20 });
    auto& small = panel->add (std::make_unique<ZEK3dButton> ("reset"), { 80, 10, 35, 17 });
    small.useSmallFont();
    panel->add (std::make_unique<ZEK2dPresetSaveButton> ("save"), { 125, 8, 40, 22 });
    // A second save button, disabled.
    auto& disabled = panel->add (std::make_unique<ZEK2dPresetSaveButton> ("new"), { 170, 8, 35, 22 });
    disabled.setEnabled (false);
    panel->add (std::make_unique<ZEKPresetButton> ("Init"), { 215, 8, 190, 22 });
    // Two bottom tabs, the first toggled on at full module alpha.
    auto& tab = panel->add (std::make_unique<ZEKBottomTabButton> ("settings"), { 10, 38, 100, 28 });
    tab.setModuleAlpha (1.0f);
    tab.setToggleState (true, juce::dontSendNotification);
    panel->add (std::make_unique<ZEKBottomTabButton> ("keyboard"), { 115, 38, 100, 28 });
    panel->add (std::make_unique<ZEKRandomButton> ("Random"), { 225, 45, 60, 15 });
    // Its module disabled.
    auto& reset = panel->add (std::make_unique<ZEKResetButton> ("Reset"), { 290, 45, 60, 15 });
    reset.setModuleEnabled (false);
    return panel;
}

std::unique_ptr<FamilyPanel> makeArrowIconButtonsAndLabels (GalleryEditor& editor)
{
    // The widest panel, 420 x 90, holding the arrow, icon and label samples.
    auto panel = std::make_unique<FamilyPanel> (420, 90);
    auto& title = panel->add (std::make_unique<TextArrowButton> ("title"), { 10, 10, 120, 24 });
    title.text = "Filter";
    title.layoutMode = 3;
    title.showArrow = true;
    auto& sub = panel->add (std::make_unique<SnapShotTextArrowButton> ("subpreset"), { 140, 10, 90, 20 });
    sub.text = "bright pad";
    // Two arrow buttons stacked at y 10 and y 22, one for each of the second arguments 1 and 0.
    panel->add (std::make_unique<ZEK2dArrowButton> ("prev", 1), { 240, 10, 33, 11 });
    panel->add (std::make_unique<ZEK2dArrowButton> ("next", 0), { 240, 22, 33, 11 });
    auto& wave = panel->add (std::make_unique<ZEK3DArrowButton> ("wave 1"), { 280, 10, 70, 18 });
    wave.setModuleAlpha (1.0f);
    panel->add (std::make_unique<ZEKBrowserAddButton> ("New"), { 360, 8, 25, 25 });
    panel->add (std::make_unique<ZEKBrowserDelButton> ("Delete"), { 390, 8, 25, 25 });
    panel->add (std::make_unique<OrvaneLogoButton> ("logo"), { 10, 45, 160, 24 });
    panel->add (std::make_unique<OrvaneLabel> ("l", "Cutoff", juce::Justification::centred, false, 13.0f), { 180, 45, 70, 18 });
    // A label at half module alpha, beside a full-alpha one of the same size and font.
    auto& faded = panel->add (std::make_unique<OrvaneLabel> ("l", "Resonance", juce::Justification::centred, false, 13.0f), { 250, 45, 80, 18 });
    faded.setModuleAlpha (0.5f);
    panel->add (std::make_unique<OrvaneLabel> ("l", "a longer note that wraps", juce::Justification::topLeft, true, 11.0f), { 335, 40, 80, 45 });
    return panel;
}

} // namespace

// Gives the golden file's base name for each family. These names also serve as the test parameter
// names.
const char* widgetPanelName (int family)
{
    // Kept in the same order as makeWidgetPanel's cases, so each name belongs to the panel built
    // for that index.
    static const char* const names[numWidgetPanels] = { "widgets_knobs_sliders", "widgets_boxes_bracket_meter", "widgets_toggles", "widgets_drawn_buttons", "widgets_arrows_icons_labels" };
    // An index outside 0..numWidgetPanels - 1 gives an empty name instead of reading past the
    // table.
    return juce::isPositiveAndBelow (family, numWidgetPanels) ? names[family] : "";
}

std::unique_ptr<FamilyPanel> makeWidgetPanel (int family, GalleryEditor& editor)
{
    // Any other index returns nullptr. The content's constructor only asks for 0 to
    // numWidgetPanels - 1 and uses the result without a check.
    switch (family)
    {
        case 0: return makeKnobsAndSliders (editor);
        case 1: return makeBoxesBracketAndMeter (editor);
        case 2: return makeToggles (editor);
        case 3: return makeDrawnButtons (editor);
        case 4: return makeArrowIconButtonsAndLabels (editor);
        default: return nullptr;
    }
}

WidgetGalleryContent::WidgetGalleryContent()
{
    // y accumulates panel heights plus a 4 px gap, and width keeps the widest panel.
    int y = 0, width = 0;
    for (int i = 0; i < numWidgetPanels; ++i)
    {
        // The panels read the member editor. It is declared before panels, so it is destroyed
        // after them.
        auto panel = makeWidgetPanel (i, editor);
        panel->setTopLeftPosition (0, y);
        y += panel->getHeight() + 4;
        width = juce::jmax (width, panel->getWidth());
        // Added as a child before ownership moves into panels; the move keeps the same object, so
        // the child pointer stays valid.
        addAndMakeVisible (*panel);
        panels.push_back (std::move (panel));
    }
    // The trailing gap is dropped. With heights 90, 90, 70, 70, 90, y ends at 430, and the content
    // is 420 x 426.
    setSize (width, y - 4);
}

WidgetGalleryContent::~WidgetGalleryContent()
{
    // The panels are freed in the destructor body, while editor still exists.
    panels.clear();
}

WidgetGalleryWindow::WidgetGalleryWindow()
    : DocumentWindow ("Widget gallery", juce::Colours::black, DocumentWindow::allButtons, true)
{
    // A toolkit-drawn title bar, so the window capture includes it.
    setUsingNativeTitleBar (false);
    setResizable (false, false);
    // Owned content, and the window sizes itself to it.
    setContentOwned (new WidgetGalleryContent(), true);
    // Opens at a fixed 60, 60.
    setTopLeftPosition (60, 60);
}
} // namespace gallery
