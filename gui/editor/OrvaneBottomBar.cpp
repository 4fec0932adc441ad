/*
 * Builds the strip's children once in the constructor: one toggle tab per drawer page, all
 * reporting to the caller's listener, three right-aligned captions, and one keyboard-follow source
 * handle per entry of sourceOutputs, each placed from the fixed tables here. The bar keeps raw
 * pointers to every child and deletes them itself; paint adds only the short vertical dividers.
 */
#include "gui/editor/OrvaneBottomBar.h"

#include "gui/editor/ModuleAreaSlots.h"
#include "gui/framework/OrvaneLabel.h"
#include "gui/framework/ZEKBottomTabButton.h"

namespace
{
struct LabelPlace
{
    const char* text;
    int x, y, width, height;
};

// Index i pairs with sourceX[i] and sourceOutputs[i]: keyb 1, keyb 2, velocity.
constexpr LabelPlace labelPlaces[3] = {
    { "keyb 1", 858, 2, 56, 26 },
    { "keyb 2", 922, 2, 56, 26 },
    { "velocity", 977, 2, 66, 26 },
};

constexpr int sourceX[3] = { 907, 971, 1035 };
} // namespace

OrvaneBottomBar::OrvaneBottomBar (ZEKEditorInterface* editor, juce::Button::Listener* tabListener)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);

    for (int page = 0; page < numDrawerPages; ++page)
    {
        auto* tab = new ZEKBottomTabButton (drawerTabNames[page]);
        tab->setToggleState (false, juce::dontSendNotification);
        tab->addListener (tabListener);
        // Tabs step 85 but are 87 wide, so neighbours overlap by 2: page 1 spans 92 to 179.
        tab->setBounds (7 + 85 * page, 0, 87, 31);
        addAndMakeVisible (tab);
        tabs[(size_t) page] = tab;
    }

    for (size_t i = 0; i < labels.size(); ++i)
    {
        const auto& place = labelPlaces[i];
        auto* label = new OrvaneLabel (place.text, place.text, juce::Justification::centredRight, false, 13.0f);
        label->setBounds (place.x, place.y, place.width, place.height);
        addAndMakeVisible (label);
        labels[i] = label;
    }

    for (size_t i = 0; i < sources.size(); ++i)
    {
        auto* source = makeKeyboardFollowSource (*editor, sourceOutputs[i]);
        source->setBounds (sourceX[i], 3, 26, 26);
        addAndMakeVisible (source);
        sources[i] = source;
    }
}

OrvaneBottomBar::~OrvaneBottomBar()
{
    // Children are detached first so none is deleted while still parented to the bar.
    removeAllChildren();
    for (auto* tab : tabs)
        delete tab;
    for (auto* label : labels)
        delete label;
    for (auto* source : sources)
        delete source;
}

ZEKBottomTabButton* OrvaneBottomBar::getTab (int page) const
{
    // A negative or too-large page gives null instead of indexing past the array.
    return juce::isPositiveAndBelow (page, static_cast<int> (numDrawerPages)) ? tabs[(size_t) page] : nullptr;
}

void OrvaneBottomBar::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (dividerColour));
    for (auto x : dividerX)
        g.drawLine (static_cast<float> (x), 10.0f, static_cast<float> (x), 24.0f, 1.0f);
}
