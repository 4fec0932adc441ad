/*
 * Builds a fixed gallery window that shows stock JUCE widgets, a value bubble, a sample menu and a
 * sample alert drawn by the current look-and-feel, for comparison against saved images.
 * GalleryContent owns all widgets through its Samples struct: the constructor sets their values
 * and visibility, and resized() places them at fixed coordinates so each render lands in the same
 * pixels. GalleryWindow hosts one GalleryContent and forwards its close button to an optional
 * onClose handler. makeSampleMenu and makeSampleAlert return items for the caller to show.
 */
#include "tests/gui/framework/gallery/Gallery.h"

using namespace juce;

namespace gallery
{
namespace
{
// Draws the bubble body the look-and-feel gives a value bubble.
class BubbleSample : public Component
{
public:
    void paint (Graphics& g) override
    {
        // With zero content, the look-and-feel paints only the bubble body and arrow; the text is
        // drawn afterwards by hand.
        struct NullBubble : BubbleComponent
        {
            void getContentSize (int& w, int& h) override { w = h = 0; }
            void paintContent (Graphics&, int, int) override {}
        } bubble;
        // The bottom 5 px are left free for the arrow, whose tip sits 8 px below the body,
        // centred.
        const auto body = getLocalBounds().toFloat().withTrimmedBottom (5.0f);
        getLookAndFeel().drawBubble (g, bubble, { body.getCentreX(), body.getBottom() + 8.0f }, body);
        g.setColour (Colours::white);
        g.setFont (13.0f);
        g.drawText ("0.50 dB", body, Justification::centred);
    }
};
}

// Owned through samples and built by the constructor; every member is added as a child there.
struct GalleryContent::Samples
{
    ScrollBar thinBar { true }, wideBar { true };
    ToggleButton toggleOn { "On" }, toggleOff { "Off" };
    Slider linear { Slider::LinearHorizontal, Slider::NoTextBox };
    Slider bar { Slider::LinearBar, Slider::NoTextBox };
    Slider twoValue { Slider::TwoValueHorizontal, Slider::NoTextBox };
    Slider smallRotary { Slider::RotaryHorizontalVerticalDrag, Slider::NoTextBox };
    Slider largeRotary { Slider::RotaryHorizontalVerticalDrag, Slider::NoTextBox };
    Slider disabledRotary { Slider::RotaryHorizontalVerticalDrag, Slider::NoTextBox };
    ComboBox combo;
    TabbedButtonBar tabs { TabbedButtonBar::TabsAtTop };
    TableHeaderComponent header;
    BubbleSample bubble;
};

GalleryContent::GalleryContent() : samples (std::make_unique<Samples>())
{
    auto& s = *samples;

    // Both bars run from 0 to 100 with a 20 to 30 thumb; only their widths differ.
    for (auto* b : { &s.thinBar, &s.wideBar })
    {
        b->setRangeLimits (0.0, 100.0);
        b->setCurrentRange (20.0, 30.0);
    }
    s.toggleOn.setToggleState (true, dontSendNotification);

    // Each single-value slider sits at 0.6; the disabled rotary keeps that value so only its
    // enabled state differs.
    for (auto* sl : { &s.linear, &s.bar, &s.smallRotary, &s.largeRotary, &s.disabledRotary })
    {
        sl->setRange (0.0, 1.0);
        sl->setValue (0.6, dontSendNotification);
    }
    s.twoValue.setRange (0.0, 1.0);
    s.twoValue.setMinAndMaxValues (0.25, 0.75, dontSendNotification);
    s.disabledRotary.setEnabled (false);

    s.combo.addItem ("Lowpass 24", 1);
    s.combo.addItem ("Highpass 12", 2);
    s.combo.setSelectedId (1, dontSendNotification);

    s.tabs.addTab ("Osc", Colour (0xFF242424u), -1);
    s.tabs.addTab ("Filter", Colour (0xFF242424u), -1);
    s.tabs.addTab ("Effects", Colour (0xFF242424u), -1);
    // The middle tab is selected, so both selected and unselected tabs appear.
    s.tabs.setCurrentTabIndex (1, false);

    s.header.addColumn ("Name", 1, 140);
    s.header.addColumn ("Bank", 2, 90);
    s.header.addColumn ("Author", 3, 90);

    for (Component* c : std::initializer_list<Component*> { &s.thinBar, &s.wideBar, &s.toggleOn, &s.toggleOff, &s.linear,
                                                            &s.bar, &s.twoValue, &s.smallRotary, &s.largeRotary,
                                                            &s.disabledRotary, &s.combo, &s.tabs, &s.header, &s.bubble })
    {
        // The computer keyboard plays notes: samples take no focus either.
        c->setWantsKeyboardFocus (false);
        c->setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (c);
    }

    // width and height are members declared outside this file; setSize also triggers resized() to
    // lay the samples out.
    setSize (width, height);
}

GalleryContent::~GalleryContent() = default;

void GalleryContent::paint (Graphics& g)
{
    // Lighter than the product's panels, so the dark outlines the look
    // draws in palette 23 show when someone reviews the goldens.
    g.fillAll (Colour (0xFF484848u));
}

// Fixed coordinates keep every sample in the same pixels across runs; the two rotary sizes, 28 and
// 44, show how the look scales.
void GalleryContent::resized()
{
    auto& s = *samples;
    s.thinBar.setBounds (10, 10, 10, 120);
    s.wideBar.setBounds (30, 10, 18, 120);
    s.toggleOn.setBounds (60, 10, 60, 22);
    s.toggleOff.setBounds (130, 10, 60, 22);
    s.linear.setBounds (60, 45, 200, 22);
    s.bar.setBounds (60, 80, 200, 18);
    s.twoValue.setBounds (60, 108, 200, 24);
    s.smallRotary.setBounds (280, 10, 28, 28);
    s.largeRotary.setBounds (320, 6, 44, 44);
    s.disabledRotary.setBounds (376, 6, 44, 44);
    s.combo.setBounds (280, 60, 150, 24);
    s.bubble.setBounds (440, 10, 70, 35);
    s.tabs.setBounds (10, 150, 300, 30);
    s.header.setBounds (10, 200, 330, 22);
}

//==============================================================================
GalleryWindow::GalleryWindow()
    : DocumentWindow (title, Colours::black, DocumentWindow::allButtons, true)
{
    // The title bar is drawn by the look-and-feel instead of the platform.
    setUsingNativeTitleBar (false);
    setResizable (false, false);
    // The window takes ownership of the content and sizes itself to it.
    setContentOwned (new GalleryContent(), true);
    setTopLeftPosition (60, 60);
}

void GalleryWindow::closeButtonPressed()
{
    // Calls the handler only when one is set.
    if (onClose)
        onClose();
}

// Covers a plain item, a ticked one, a disabled one, a separator, a submenu and an item with
// shortcut text.
PopupMenu makeSampleMenu()
{
    PopupMenu sub;
    sub.addItem (100, "Inside");

    PopupMenu m;
    m.addItem (1, "Init");
    m.addItem (2, "Ticked", true, true);
    m.addItem (3, "Inactive", false);
    m.addSeparator();
    m.addSubMenu ("More", sub);
    PopupMenu::Item copy ("Copy");
    copy.itemID = 4;
    copy.shortcutKeyDescription = "Ctrl+C";
    m.addItem (copy);
    return m;
}

std::unique_ptr<AlertWindow> makeSampleAlert (MessageBoxIconType icon)
{
    auto alert = std::make_unique<AlertWindow> ("Save preset", "The preset has unsaved changes.", icon);
    // The single button returns 1 when chosen.
    alert->addButton ("OK", 1);
    return alert;
}
} // namespace gallery
