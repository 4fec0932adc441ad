#pragma once

// The characteristics selector of the "patches" page: three titled columns
// of pill-shaped tag buttons. Filter mode (0): a lit button is a tag filter
// of the library. Tagging mode (1): a lit button is a tag of the current
// preset; a change marks the preset modified. Both re-light from the library
// after every notification, without click messages.

#include "presets/PresetManagerListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

class OrvaneFilterColumn;
class OrvanePresetFilterSelector;
class ZEKPresetManagerInterface;

class FilterSelectorButton : public juce::ToggleButton
{
public:
    FilterSelectorButton (const juce::String& tag, OrvaneFilterColumn* column);

    void paintButton (juce::Graphics& g, bool mouseOver, bool pressed) override;
    virtual juce::Font getFont();

    OrvaneFilterColumn* owner = nullptr;
    float fontHeight = 13.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterSelectorButton)
};

class OrvaneFilterColumn : public juce::Component
{
public:
    OrvaneFilterColumn (OrvanePresetFilterSelector* selector, const juce::String& title);

    void addButton (const juce::String& text);
    void paint (juce::Graphics& g) override;
    void resized() override;

    OrvanePresetFilterSelector* owner = nullptr;
    juce::OwnedArray<FilterSelectorButton> buttons;
    juce::String title;
    juce::Font titleFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneFilterColumn)
};

class OrvanePresetFilterSelector : public juce::Component,
                                   public juce::Button::Listener,
                                   public PresetManagerListener
{
public:
    static constexpr int filterMode = 0;
    static constexpr int taggingMode = 1;

    explicit OrvanePresetFilterSelector (ZEKPresetManagerInterface* library);
    ~OrvanePresetFilterSelector() override;

    void addColumn (const juce::String& title);
    // The three columns of the tag vocabulary with their tags.
    void addVocabulary();
    void updateButtonStates();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void presetManagerChanged (int code, int argument) override;

    // The button of that tag, or null.
    FilterSelectorButton* findButton (const juce::String& tag) const;

    juce::OwnedArray<OrvaneFilterColumn> columns;
    ZEKPresetManagerInterface* library = nullptr;
    int mode = filterMode;

private:
    void tagCurrentPreset (const juce::String& tag, bool on);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvanePresetFilterSelector)
};
