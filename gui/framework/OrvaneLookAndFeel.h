#pragma once

// The product's look-and-feel: the framework look with the product's fonts.
// Its owner installs it as the default before building any panel, and
// removes it as default before deleting it.

#include "gui/framework/ZEKLookAndFeel.h"

class OrvaneLookAndFeel : public ZEKLookAndFeel
{
public:
    OrvaneLookAndFeel();
    ~OrvaneLookAndFeel() override;

    // Menus shown for a component of the zoomed editor follow its scale.
    bool shouldPopupMenuScaleWithTargetComponent (const juce::PopupMenu::Options&) override { return true; }

protected:
    void createFontManager() override;
};
