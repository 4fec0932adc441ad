#pragma once

// The variant for the save-as dialog and the module-kind menu: popup items in
// the product's style (rounded yellow highlight, a dot for ticked items) and
// a font manager of its own.

#include "gui/framework/ZEKLookAndFeel.h"

class ZEKLookAndFeel2 : public ZEKLookAndFeel
{
public:
    ZEKLookAndFeel2();
    ~ZEKLookAndFeel2() override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    bool shouldPopupMenuScaleWithTargetComponent (const juce::PopupMenu::Options&) override { return true; }
    juce::Button* createDocumentWindowButton (int buttonType) override;
    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override;

protected:
    void createFontManager() override;
};
