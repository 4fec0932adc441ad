/*
 * Builds a module slot's header pill from a title button and a power toggle, paints the pill
 * behind them, and passes clicks on to the owning slot. Both constructors go through build, which
 * creates the two buttons and makes this component their click and mouse listener. setTitle gives
 * the strip its fixed size, so it has to run before setPosition centres the strip. Mouse events
 * from the buttons only cause repaints, so innerColour can light the pill while a button is
 * hovered or pressed. A power click only asks the slot to switch, and the slot sets the toggle
 * later.
 */
#include "gui/slots/ModuleControlComponent.h"

#include "gui/framework/ZEKPalette.h"
#include "gui/slots/ModuleSlot.h"

ModuleControlComponent::ModuleControlComponent (ZEKEditorInterface* ownerToUse, bool withEnableButton, ModuleSlot* slotToUse)
    : owner (ownerToUse), hasEnableButton (withEnableButton), slot (slotToUse)
{
    build();
}

ModuleControlComponent::ModuleControlComponent (const juce::String& initialTitle, ZEKEditorInterface* ownerToUse,
                                                bool withEnableButton)
    : title (initialTitle), owner (ownerToUse), hasEnableButton (withEnableButton)
{
    build();
}

void ModuleControlComponent::build()
{
    ZEKComponent::refuseKeyboardFocus (*this);

    titleButton = std::make_unique<TextArrowButton> ("Name");
    addAndMakeVisible (*titleButton);
    titleButton->text = title;
    titleButton->addListener (this);

    // The toggle is always created and listened to, so other methods use it without checks. It is
    // shown, and its mouse events are heard, only on a strip with a power symbol.
    enableButton = std::make_unique<ModuleEnableButton> ("OnOff");
    enableButton->addListener (this);
    if (hasEnableButton)
    {
        addAndMakeVisible (*enableButton);
        enableButton->addMouseListener (this, false);
    }

    // The pill lights with the buttons' hover, so it hears their mouse too.
    titleButton->addMouseListener (this, true);
}

// Detaches this component from both buttons in the destructor body, before the unique_ptr members
// destroy the buttons.
ModuleControlComponent::~ModuleControlComponent()
{
    titleButton->removeMouseListener (this);
    enableButton->removeMouseListener (this);
    titleButton->removeListener (this);
    enableButton->removeListener (this);
}

void ModuleControlComponent::setTitle (const juce::String& newTitle, bool single)
{
    title = newTitle;
    singleTitle = single;
    titleButton->text = newTitle;

    // The title takes the width to the right of the 28-pixel power area: (int) (165 - 28.5) gives
    // 136.
    setBounds (0, 0, 165, 25);
    titleButton->setBounds (28, 1, (int) (165 - 28.5), 25);
    if (hasEnableButton)
        enableButton->setBounds (0, 2, 28, 25);

    titleButton->showArrow = ! single;
    titleButton->layoutMode = 3;
    titleButton->repaint();
}

void ModuleControlComponent::setArrowVisible (bool visible)
{
    titleButton->showArrow = visible;
    titleButton->repaint();
}

void ModuleControlComponent::setPosition (int x, int y)
{
    setBounds (x, y, getWidth(), getHeight());
}

void ModuleControlComponent::setModuleAlpha (float alpha)
{
    titleButton->setModuleAlpha (alpha);
    titleButton->repaint();
}

void ModuleControlComponent::setModuleEnabled (bool on)
{
    enableButton->setToggleState (on, juce::dontSendNotification);
}

void ModuleControlComponent::repaintButtons()
{
    titleButton->repaint();
    if (hasEnableButton)
        enableButton->repaint();
    repaint();
}

void ModuleControlComponent::mouseEnter (const juce::MouseEvent&) { repaintButtons(); }
void ModuleControlComponent::mouseExit (const juce::MouseEvent&) { repaintButtons(); }
void ModuleControlComponent::mouseDown (const juce::MouseEvent&) { repaintButtons(); }
void ModuleControlComponent::mouseDrag (const juce::MouseEvent&) { repaintButtons(); }
void ModuleControlComponent::mouseUp (const juce::MouseEvent&) { repaintButtons(); }

juce::Colour ModuleControlComponent::innerColour() const
{
    // Only a strip with a power symbol lights. A strip without one keeps the background colour
    // even while its title is hovered.
    const bool lit = hasEnableButton
                     && (titleButton->getState() != juce::Button::buttonNormal
                         || enableButton->getState() != juce::Button::buttonNormal);
    return lit ? juce::Colour (0xFF505050u) : ZEKPalette::colour (ZEKPalette::controlBackground);
}

void ModuleControlComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    g.setColour (juce::Colours::black);
    // The outer pill runs from y 5 to one pixel above the bottom edge, with a corner radius of
    // half its height so the ends are round. For h = 25 the pill is 19 high, and the integer
    // division gives radius 9.
    g.fillRoundedRectangle (0.0f, 5.0f, (float) w, (float) (h - 6), (float) ((h - 6) / 2));

    g.setColour (innerColour());
    // The inner pill sits one pixel inside the outer pill. For h = 25 it is 17 high with radius 8.
    g.fillRoundedRectangle (1.0f, 6.0f, (float) (w - 2), (float) (h - 8), (float) ((h - 8) / 2));
}

void ModuleControlComponent::buttonClicked (juce::Button* button)
{
    // Without a power symbol the title does nothing either.
    if (! hasEnableButton || slot == nullptr)
        return;

    if (button == enableButton.get())
    {
        // The slot's state decides; its update sets the toggle again.
        slot->setModuleEnabled (! slot->slotEnabled);
    }
    else if (button == titleButton.get())
    {
        // The menu opens only when the slot holds at least two panels, which matches the arrow
        // that addModule shows from the second panel on.
        if (slot->panels.size() >= 2 && slot->panels[1] != nullptr)
            slot->showModuleMenu();
    }
}
