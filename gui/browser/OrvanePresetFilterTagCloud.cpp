/*
 * Builds the tag cloud's pill buttons and turns their clicks into library filters. Containers are
 * added by title and filled with addTag, which lays the container out again so its height always
 * fits its rows; the owner stacks the containers. Every tag reports its clicks to the cloud, which
 * adds or removes a bank filter or a tag filter according to the tag's bankTag flag.
 * refreshTagStates relights all tags from the library's filters without sending clicks.
 */
#include "gui/browser/OrvanePresetFilterTagCloud.h"

#include "app/ZEKPresetManagerInterface.h"
#include "gui/browser/TagVocabulary.h"
#include "gui/framework/ZEKFontManager.h"
#include "presets/ZEKPresetManagerBase.h"

#include <cmath>

//==============================================================================
FilterSelectorTag::FilterSelectorTag (const juce::String& name, bool isBankTag, OrvaneTagContainer* container)
    : juce::ToggleButton (name), owner (container), bankTag (isBankTag)
{
    setName (name);
    setClickingTogglesState (true);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    // Only the favorites tag gets a star icon instead of text, and its width then comes from the
    // icon rather than the name.
    if (name == tagvocabulary::favorites)
    {
        starIcon = std::make_unique<ZEK_Svg>();
        starIcon->colour = 0xFF787878;
        starIcon->setBounds (getLocalBounds());
        addAndMakeVisible (*starIcon);
    }
    // The width is the content plus 13.3, truncated: a name measuring 40.2 is rounded up to 41 and
    // gives 54.
    setBounds (0, 0, (int) (getContentWidth() + 9.5f + 3.8f), 20);
}

juce::Font FilterSelectorTag::getFont()
{
    return getDefaultFontManager().getSearchFont().withHeight (juce::jlimit (0.1f, 10000.0f, fontHeight));
}

float FilterSelectorTag::getContentWidth()
{
    if (starIcon != nullptr)
        return (float) starIcon->getWidth() + 25.0f;
    // Rounded up, so the truncation in the constructor cannot cut a fraction off the text.
    return std::ceil (measuringFont.getStringWidthFloat (getName()));
}

void FilterSelectorTag::resized()
{
    if (starIcon != nullptr)
        starIcon->setBounds (getLocalBounds());
}

void FilterSelectorTag::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const int w = getWidth();
    const int h = getHeight();
    const bool on = getToggleState();
    g.setColour (juce::Colour (0xFF000000));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, (float) (h / 2));
    g.setColour (juce::Colour (on ? 0xFF353535 : 0xFF1E1E1E));
    g.fillRoundedRectangle (1.0f, 1.0f, (float) (w - 2), (float) (h - 2), (float) ((h - 2) / 2));
    if (! on && isMouseOver)
    {
        g.setColour (juce::Colour (0xFF222222));
        g.fillRoundedRectangle (1.0f, 1.0f, (float) (w - 2), (float) (h - 2), (float) ((h - 2) / 2));
    }
    // Three tints: lit, hovered and idle; the star icon takes the same tint as the text would.
    const juce::uint32 colour = on ? 0xFFFED114 : (isMouseOver ? 0xFFC8C8C8 : 0xFF9D9D9D);
    if (starIcon != nullptr)
    {
        // The icon is a child: it paints after this, in the new tint.
        starIcon->colour = colour;
        return;
    }
    g.setFont (getFont().withHeight (13.0f));
    g.setColour (juce::Colour (colour));
    g.drawText (getName(), 0, isButtonDown ? 1 : 0, w, h, juce::Justification::centred, false);
}

//==============================================================================
OrvaneTagContainer::OrvaneTagContainer (OrvanePresetFilterTagCloud* cloud, const juce::String& containerTitle)
    : owner (cloud), title (containerTitle)
{
    setWantsKeyboardFocus (false);
}

void OrvaneTagContainer::addTag (const juce::String& name, bool bankTag)
{
    auto* tag = new FilterSelectorTag (name, bankTag, this);
    // The cloud, not the container, hears every tag's clicks.
    tag->addListener (owner);
    tags.add (tag);
    addAndMakeVisible (tag);
    // Laying out after each add keeps the container's height right at every step.
    layoutTags();
}

void OrvaneTagContainer::layoutTags()
{
    int x = 8;
    int y = 28;
    int rows = 1;
    // rowSum counts tag widths but not the 2-pixel gaps; a tag that brings it to 324 or more
    // starts a row 22 pixels lower, and the sum restarts at that tag's width. Widths 150, 150 and
    // 30 sum to 330, so the third tag wraps.
    int rowSum = 0;
    for (auto* tag : tags)
    {
        const int w = tag->getWidth();
        rowSum += w;
        if (rowSum >= 324)
        {
            y += 22;
            ++rows;
            x = 8;
            rowSum = w;
        }
        tag->setBounds (x, y, w, 18);
        x += w + 2;
    }
    // One row gives 49; more rows give 23 per row plus 23, so two rows give 69.
    const int height = rows == 1 ? 18 * rows + 31 : 18 * rows + 5 * rows + 23;
    // Only the height changes; the owner's layoutContainers sets the position.
    setBounds (getX(), getY(), getWidth(), height);
}

void OrvaneTagContainer::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xFF9D9D9D));
    g.setFont (getDefaultFontManager().getListFont());
    g.drawText (title, 0, 2, getWidth(), 18, juce::Justification::centred, true);
    // The title rule sits at y 20, above the first tag row at y 28.
    g.drawLine (0.0f, 20.0f, (float) getWidth(), 20.0f, 0.25f);
}

//==============================================================================
OrvanePresetFilterTagCloud::OrvanePresetFilterTagCloud (ZEKPresetManagerInterface* presetLibrary)
    : library (presetLibrary)
{
    setWantsKeyboardFocus (false);
    if (library != nullptr)
        library->addListener (this);
}

OrvanePresetFilterTagCloud::~OrvanePresetFilterTagCloud()
{
    if (library != nullptr)
        library->removeListener (this);
    // Clearing here deletes the containers and their tags while the cloud is still whole.
    containers.clear();
}

void OrvanePresetFilterTagCloud::addContainer (const juce::String& title)
{
    auto* container = new OrvaneTagContainer (this, title);
    addAndMakeVisible (container);
    containers.add (container);
}

OrvaneTagContainer* OrvanePresetFilterTagCloud::findContainer (const juce::String& title) const
{
    // The first container with that title wins; null when none has it.
    for (auto* container : containers)
        if (container->title == title)
            return container;
    return nullptr;
}

void OrvanePresetFilterTagCloud::refreshTagStates()
{
    if (library == nullptr)
        return;
    const auto tagFilters = library->getTagFilters();
    const auto bankFilters = library->getBankFilters();
    for (auto* container : containers)
    {
        for (auto* tag : container->tags)
        {
            const auto name = tag->getName();
            // Both filter lists are checked for every tag, so a bank named like a vocabulary tag
            // lights in both containers.
            bool on = bankFilters.contains (name) || tagFilters.contains (name);
            // The fx tag is also lit by the library's fx filter tag, which differs from the tag's
            // own name.
            if (name == tagvocabulary::fx && tagFilters.contains (ZEKPresetManagerBase::fxFilterTag))
                on = true;
            tag->setToggleState (on, juce::dontSendNotification);
        }
    }
}

void OrvanePresetFilterTagCloud::buttonClicked (juce::Button* button)
{
    // Only FilterSelectorTag clicks count; any other button is ignored.
    auto* tag = dynamic_cast<FilterSelectorTag*> (button);
    if (tag == nullptr || library == nullptr)
        return;
    juce::String name = tag->getName();
    const bool on = tag->getToggleState();
    // bankTag decides the kind of filter, so a bank and a tag with the same name stay apart.
    if (tag->bankTag)
    {
        if (on)
            library->addBankFilter (name);
        else
            library->removeBankFilter (name);
    }
    else
    {
        if (on)
            library->addTagFilter (name);
        else
            library->removeTagFilter (name);
    }
}
