#pragma once

// The product's font manager: the embedded Book, Medium and Bold faces, each
// made into its own typeface. Every getter hands out the Medium face at its
// kind's height with 3 % extra kerning; Book and Bold are held for the
// product's own drawing but never handed out.

#include "gui/framework/ZEKFontManager.h"

class OrvaneFontManager : public ZEKFontManager
{
public:
    OrvaneFontManager();
    ~OrvaneFontManager() override = default;

    juce::Font getLabelFont() override         { return make (mediumFont, 13.0f); }
    juce::Font getValuePopupFont() override    { return make (mediumFont, 15.0f); }
    juce::Font getPopupMenuFont() override     { return make (mediumFont, 14.0f); }
    juce::Font getLargeTextFont() override     { return make (mediumFont, 15.0f); }
    juce::Font getMidiLearnFont() override     { return make (mediumFont, 15.0f); }
    juce::Font getSmallButtonFont() override   { return make (mediumFont, 11.0f); }
    juce::Font getButtonFont() override        { return make (mediumFont, 13.0f); }
    juce::Font getTextFont() override          { return make (mediumFont, 13.0f); }
    juce::Font getComboBoxFont() override      { return make (mediumFont, 13.0f); }
    juce::Font getSearchFont() override        { return make (mediumFont, 13.0f); }
    juce::Font getListFont() override          { return make (mediumFont, 14.0f); }
    juce::Font getColumnFont() override        { return make (mediumFont, 13.0f); }
    juce::Font getToggleTextFont() override    { return make (mediumFont2, 11.0f); }
    juce::Font getTabFont() override           { return make (mediumFont2, 14.0f); }
    juce::Font getArrowButtonFont() override   { return make (mediumFont2, 15.0f); }
    juce::Font getPresetNameFont() override    { return make (mediumFont2, 16.0f); }
    juce::Font getPresetSaveFont() override    { return make (mediumFont2, 15.0f); }
    juce::Font getHeaderFont() override        { return make (mediumFont2, 14.0f); }

    // Tests read the faces held but never handed out through this seam
    // (tests/support/gui/GuiTestSeams.h).
    struct TestSeam;

private:
    static juce::Font make (const juce::Font& member, float height);

    juce::Font mediumFont2;
    juce::Font bookFont;
    juce::Font mediumFont;
    juce::Font boldFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneFontManager)
};
