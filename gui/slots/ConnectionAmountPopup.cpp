#include "gui/slots/ConnectionAmountPopup.h"

#include "gui/framework/ZEKComponent.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/slots/AmountSlider.h"
#include "gui/slots/ConnectionDragContainer.h"
#include "gui/slots/ConnectionTarget.h"

ConnectionAmountPopup::ConnectionAmountPopup (ConnectionTarget* t, bool showBubble, juce::Component* parent)
    : target (t), showValueBubble (showBubble), bubbleParent (parent)
{
    ZEKComponent::refuseKeyboardFocus (*this);
}

ConnectionAmountPopup::~ConnectionAmountPopup()
{
    deleteAllChildren();
}

void ConnectionAmountPopup::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);
}

void ConnectionAmountPopup::inputAttemptWhenModal()
{
    target->hideAmountPopup();
}

int ConnectionAmountPopup::topForSide (int d, int side, float amount)
{
    switch (side)
    {
        case 1:  return (int) ((double) d - 66.0);
        case 2:  return (int) ((double) d - 30.5);
        case 3:  return (int) ((double) d + 5.0);
        default: return (int) ((double) d - 30.5 + 35.5 * (double) amount);
    }
}

//==============================================================================
void ConnectionTarget::showAmountSlider()
{
    if (amountPopup != nullptr)
        return;

    float z = owner->getInterfaceZoomFactor();
    if (! (z > 0.0f) || ! std::isfinite (z))
        z = 1.0f;

    auto* popup = new ConnectionAmountPopup (this, valuePopupEnabled, valuePopupParent);
    popup->setAlwaysOnTop (true);

    auto* slider = new AmountSlider (popup, colour);
    popup->slider = slider;
    popup->addAndMakeVisible (slider);
    slider->setBounds (1, 1, 14, 73);
    slider->showValueBubble = popup->showValueBubble;
    slider->bubbleParent = popup->bubbleParent;

    amountPopup = popup;
    slider->value = limitAmount (amount);

    const auto t = getScreenPosition();
    const auto p = valuePopupParent != nullptr ? valuePopupParent->getScreenPosition() : juce::Point<int>();
    const int x = (int) ((float) t.x / z) - (int) ((float) p.x / z) + 16;
    const int d = (int) ((float) t.y / z - (float) p.y / z);
    const int y = ConnectionAmountPopup::topForSide (d, popupSide, limitAmount (amount));

    if (valuePopupParent != nullptr)
    {
        popup->setBounds (x, y, 16, 75);
        valuePopupParent->addAndMakeVisible (popup);
    }
    else
    {
        popup->setBounds (x, t.y - 37, 16, 75);
        popup->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        popup->setVisible (true);
    }

    // Modal without taking the focus: the held notes go on sounding. The
    // loop ends when the pop-up is deleted; this zone may be gone by then.
    popup->enterModalState (false);
    juce::Component::SafePointer<ConnectionTarget> self (this);
    popup->runModalLoop();

    // The loop hands the focus back to what held it when the loop began. A
    // press that moved on started a drag inside the loop, and its image took
    // the focus to catch Escape: it gets it back.
    if (self != nullptr)
        if (auto* container = dynamic_cast<ConnectionDragContainer*> (juce::DragAndDropContainer::findParentDragContainerFor (self)))
            container->focusDragImage();
}
