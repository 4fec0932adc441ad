#pragma once

// The filter area of the preset pop-up: titled containers of small pill
// tags that flow into rows. A click switches that tag or bank filter of the
// library. The states are read from the library once, when the pop-up is
// built; later library changes do not move them.

#include "gui/browser/ZEK_Svg.h"
#include "presets/PresetManagerListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class OrvanePresetFilterTagCloud;
class OrvaneTagContainer;
class ZEKPresetManagerInterface;

class FilterSelectorTag : public juce::ToggleButton
{
public:
    FilterSelectorTag (const juce::String& name, bool isBankTag, OrvaneTagContainer* container);

    void resized() override;
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    virtual juce::Font getFont();
    virtual float getContentWidth();

    OrvaneTagContainer* owner = nullptr;
    float fontHeight = 11.0f;
    bool bankTag = false;
    std::unique_ptr<ZEK_Svg> starIcon;
    juce::Font measuringFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterSelectorTag)
};

class OrvaneTagContainer : public juce::Component
{
public:
    OrvaneTagContainer (OrvanePresetFilterTagCloud* cloud, const juce::String& title);

    void addTag (const juce::String& name, bool bankTag);
    // Flows the tags into rows and sets the container's height.
    void layoutTags();

    void paint (juce::Graphics& g) override;
    void resized() override {}

    OrvanePresetFilterTagCloud* owner = nullptr;
    juce::OwnedArray<FilterSelectorTag> tags;
    juce::String title;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneTagContainer)
};

class OrvanePresetFilterTagCloud : public juce::Component,
                                   public juce::Button::Listener,
                                   public PresetManagerListener
{
public:
    explicit OrvanePresetFilterTagCloud (ZEKPresetManagerInterface* library);
    ~OrvanePresetFilterTagCloud() override;

    void addContainer (const juce::String& title);
    OrvaneTagContainer* findContainer (const juce::String& title) const;
    void refreshTagStates();

    void paint (juce::Graphics&) override {}
    void resized() override {}
    void buttonClicked (juce::Button* button) override;
    void presetManagerChanged (int, int) override {}

    juce::OwnedArray<OrvaneTagContainer> containers;
    ZEKPresetManagerInterface* library = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvanePresetFilterTagCloud)
};
