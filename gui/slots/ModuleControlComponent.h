#pragma once

#include "gui/framework/TextArrowButton.h"
#include "gui/framework/ZEKComponent.h"
#include "gui/slots/ModuleEnableButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ModuleSlot;
class ZEKEditorInterface;

// The pill at the top centre of a module slot: the power symbol, the
// module's title and, when the slot holds several modules, the arrow of the
// module menu. It never changes the slot itself: a power click asks the slot
// to switch (through the preset library), a title click opens its menu.
class ModuleControlComponent : public juce::Component,
                               public juce::Button::Listener,
                               public ZEKComponent
{
public:
    // Titled "Name" until the slot shows a module.
    ModuleControlComponent (ZEKEditorInterface* owner, bool hasEnableButton, ModuleSlot* slot);
    ~ModuleControlComponent() override;

    // Text and arrow; the strip becomes 165 x 25.
    void setTitle (const juce::String& title, bool singleTitle);
    virtual void setArrowVisible (bool visible);
    // Moves the strip, keeping its size.
    virtual void setPosition (int x, int y);

    // The title's fade; the power symbol does not fade.
    void setModuleAlpha (float alpha) override;
    // The toggle follows the slot, without notification.
    void setModuleEnabled (bool on) override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

    // The inner pill's colour now: lit while a button of a strip with a power
    // symbol is hovered or pressed.
    juce::Colour innerColour() const;

    std::unique_ptr<ModuleEnableButton> enableButton;
    std::unique_ptr<TextArrowButton> titleButton;
    juce::String title { "Name" };
    ZEKEditorInterface* owner = nullptr;
    bool hasEnableButton = false;
    ModuleSlot* slot = nullptr;
    bool singleTitle = false;

protected:
    // The simple strip starts with its own title.
    ModuleControlComponent (const juce::String& initialTitle, ZEKEditorInterface* owner, bool hasEnableButton);

private:
    void build();
    void repaintButtons();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleControlComponent)
};
