#pragma once

// The look of the preset pop-up: a black body with a dark diamond. It holds
// no fonts of its own; its font operations use the default manager.

#include "gui/framework/ZEKLookAndFeel.h"

class PresetBrowserLnF : public ZEKLookAndFeel
{
public:
    PresetBrowserLnF() = default;
    ~PresetBrowserLnF() override = default;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;

protected:
    void createFontManager() override {}
};
