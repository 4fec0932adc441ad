/*
 * Builds the pop-up's search field, tag cloud and preset list over the editor's preset library,
 * stacked from top to bottom. The tag cloud is filled in a fixed order: one container per
 * vocabulary column, then the bank container, then every container's tags, so the bank container
 * always comes last. The keyboard focus is taken at most once, through an async update that waits
 * until the pop-up is showing. Key state changes are forwarded to the editor's top-level window.
 * PresetBrowserMenuItem owns one callout and sizes it to the whole item.
 */
#include "gui/browser/OrvanePresetBrowserCallout.h"

#include "app/ZEKPresetManagerInterface.h"
#include "gui/browser/TagVocabulary.h"
#include "gui/framework/ZEKEditorInterface.h"

OrvanePresetBrowserCallout::OrvanePresetBrowserCallout (ZEKEditorInterface* editorInterface)
    : editor (editorInterface)
{
    // It holds the keys for the window, never from a click.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    library = editor != nullptr ? editor->getPresetManager() : nullptr;
    presetListModel = std::make_unique<PresetListBoxModel> (library);

    searchField = std::make_unique<Spotlight> (library);
    searchField->setBounds (10, 10, 331, 24);
    addAndMakeVisible (*searchField);
    searchField->setText (library != nullptr ? library->getSearchText() : juce::String());
    searchField->addListener (this);

    tagCloud = std::make_unique<OrvanePresetFilterTagCloud> (library);
    // All containers exist before any tags are added, so findContainer can locate each one by
    // title.
    for (const auto& column : tagvocabulary::columns)
        tagCloud->addContainer (column.title);
    tagCloud->addContainer ("bank");
    for (const auto& column : tagvocabulary::columns)
        if (auto* container = tagCloud->findContainer (column.title))
            for (auto* tag : column.tags)
                container->addTag (tag, false);
    // At most maxBankTags banks get tags: with 25 banks only the first 20 appear.
    if (auto* banks = tagCloud->findContainer ("bank"))
        if (library != nullptr)
            for (int i = 0; i < juce::jmin (maxBankTags, library->getBankNames().size()); ++i)
                banks->addTag (library->getBankNames()[i], true);
    // Lights the tags from the library's current filters without sending clicks.
    tagCloud->refreshTagStates();
    // Containers must hold their tags first, since each container's height comes from its tag
    // rows.
    tagCloud->setBounds (0, 35, idealWidth, layoutContainers());
    addAndMakeVisible (*tagCloud);

    presetList = std::make_unique<ZEKPresetListBox> ("Preset List Box", presetListModel.get(), library);
    addAndMakeVisible (*presetList);
    presetList->setRowHeight (22);
    presetList->updateContent();
    if (library != nullptr)
        library->addListener (presetList.get());
    presetList->updateContent();
    presetList->getViewport()->setScrollBarThickness (12);
}

OrvanePresetBrowserCallout::~OrvanePresetBrowserCallout()
{
    // A pending focus grab must not run on a component that is being destroyed.
    cancelPendingUpdate();
    if (library != nullptr)
        library->removeListener (presetList.get());
    // List before model, because the list box points at the model.
    presetList.reset();
    tagCloud.reset();
    searchField.reset();
    presetListModel.reset();
}

int OrvanePresetBrowserCallout::layoutContainers()
{
    int y = 0;
    if (tagCloud == nullptr)
        return y;
    // Stacks the containers with no gap: heights 49 and 69 give positions 0 and 49 and a total of
    // 118.
    for (auto* container : tagCloud->containers)
    {
        container->setBounds (0, y, idealWidth, container->getHeight());
        y += container->getHeight();
    }
    return y;
}

void OrvanePresetBrowserCallout::resized()
{
    const int cloudHeight = layoutContainers();
    tagCloud->setBounds (0, 35, idealWidth, cloudHeight);
    // The 18-pixel gap below the cloud holds the divider that paint draws 12 pixels down; the list
    // takes the rest of the height.
    const int top = 35 + cloudHeight + 18;
    presetList->setBounds (0, top, 348, getHeight() - top);
    presetList->selectCurrentPreset();
}

void OrvanePresetBrowserCallout::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xFF1F1F1F));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 10.0f);
    g.setColour (juce::Colour (0xFF9D9D9D));
    // Tracks the cloud's real bottom, so the line moves whenever resized changes the cloud's
    // height.
    const int y = tagCloud->getY() + tagCloud->getHeight() + 12;
    g.drawLine (0.0f, (float) y, (float) getWidth(), (float) y, 0.25f);
}

void OrvanePresetBrowserCallout::visibilityChanged()
{
    // Showing or reparenting may be what puts the callout on screen, so both schedule the check;
    // handleAsyncUpdate does nothing until isShowing is true.
    if (! focusTaken)
        triggerAsyncUpdate();
}

void OrvanePresetBrowserCallout::parentHierarchyChanged()
{
    if (! focusTaken)
        triggerAsyncUpdate();
}

void OrvanePresetBrowserCallout::handleAsyncUpdate()
{
    // Once shown, unless a field took the keys first.
    if (focusTaken || ! isShowing())
        return;
    // Set before the grab, so later visibility changes never take the focus again.
    focusTaken = true;
    if (! hasKeyboardFocus (true))
        grabKeyboardFocus();
}

juce::Component* OrvanePresetBrowserCallout::editorWindow() const
{
    auto* main = editor != nullptr ? editor->getMainComponent() : nullptr;
    return main != nullptr ? main->getTopLevelComponent() : nullptr;
}

bool OrvanePresetBrowserCallout::keyStateChanged (bool isKeyDown)
{
    // Inside the editor's own window the change climbs to it anyway.
    auto* window = editorWindow();
    if (window == nullptr || window == getTopLevelComponent())
        return false;
    return window->keyStateChanged (isKeyDown);
}

void OrvanePresetBrowserCallout::spotlightTextChanged (const juce::String& text)
{
    if (library != nullptr)
        library->setSearchText (text, true);
}

//==============================================================================
PresetBrowserMenuItem::PresetBrowserMenuItem (std::unique_ptr<OrvanePresetBrowserCallout> callout)
    : juce::PopupMenu::CustomComponent (false), content (std::move (callout))
{
    // The item's only child; resized gives it the item's full bounds.
    addAndMakeVisible (*content);
}

void PresetBrowserMenuItem::getIdealSize (int& width, int& height)
{
    width = OrvanePresetBrowserCallout::idealWidth;
    height = OrvanePresetBrowserCallout::idealHeight;
}

void PresetBrowserMenuItem::resized()
{
    if (content != nullptr)
        content->setBounds (getLocalBounds());
}
