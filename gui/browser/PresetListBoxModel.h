#pragma once

// The model of the preset list and its row: the row shows the preset's name
// and a star. A click on the star adds or removes the tag "favorites" on
// that preset and rewrites its file at once; a click beside it reaches the
// list, whose selection change loads the preset. A star or a load that
// fails is shown in the list; a row whose file is gone goes.

#include "gui/browser/ZEK_Svg.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZEKPresetManagerInterface;
class ZEKPresetListBox;

// The star of a row: no look of its own beyond the icon, no toggle.
class ZEK_PresetFavoriteButton : public juce::Button
{
public:
    ZEK_PresetFavoriteButton();

    void resized() override { icon.setBounds (getLocalBounds()); }
    void paintButton (juce::Graphics&, bool, bool) override {}

    ZEK_Svg icon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEK_PresetFavoriteButton)
};

class ZEK_PresetListBoxComponent : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr juce::uint32 favouriteTint = 0xFFCDA700;
    static constexpr juce::uint32 plainTint = 0x66787878;

    explicit ZEK_PresetListBoxComponent (ZEKPresetManagerInterface* library);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override {}
    void buttonClicked (juce::Button* button) override;

    // Whether the record carries the favourite tag (exact comparison).
    static bool isFavourite (const juce::StringArray& tags);

    int row = -1;
    ZEKPresetManagerInterface* library = nullptr;
    ZEK_PresetFavoriteButton star;
    juce::String name;
    bool selected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEK_PresetListBoxComponent)
};

class PresetListBoxModel : public juce::ListBoxModel
{
public:
    explicit PresetListBoxModel (ZEKPresetManagerInterface* presetLibrary) : library (presetLibrary) {}

    int getNumRows() override;
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;

    ZEKPresetManagerInterface* library = nullptr;
    // Where a load that failed is shown; the list sets it when it is built.
    ZEKPresetListBox* list = nullptr;
};
