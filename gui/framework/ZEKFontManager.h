#pragma once

// One fixed font per kind of text. Widgets take fonts only through
// getDefaultFontManager(); a look-and-feel's own font operations use the
// manager it holds.

#include <juce_graphics/juce_graphics.h>

class ZEKFontManager
{
public:
    virtual ~ZEKFontManager() = default;

    virtual juce::Font getLabelFont() = 0;
    virtual juce::Font getValuePopupFont() = 0;
    virtual juce::Font getPopupMenuFont() = 0;
    virtual juce::Font getLargeTextFont() = 0;
    virtual juce::Font getMidiLearnFont() = 0;
    virtual juce::Font getSmallButtonFont() = 0;
    virtual juce::Font getButtonFont() = 0;
    virtual juce::Font getTextFont() = 0;
    virtual juce::Font getComboBoxFont() = 0;
    virtual juce::Font getSearchFont() = 0;
    virtual juce::Font getListFont() = 0;
    virtual juce::Font getColumnFont() = 0;
    virtual juce::Font getToggleTextFont() = 0;
    virtual juce::Font getTabFont() = 0;
    virtual juce::Font getArrowButtonFont() = 0;
    virtual juce::Font getPresetNameFont() = 0;
    virtual juce::Font getPresetSaveFont() = 0;
    virtual juce::Font getHeaderFont() = 0;
};

// The default look-and-feel's manager when that is a ZEKLookAndFeel holding
// one, else one process-wide OrvaneFontManager (released at shutdown). Never
// null, so a widget built before the product look-and-feel exists still gets
// the product's fonts. Message thread only.
ZEKFontManager& getDefaultFontManager();
