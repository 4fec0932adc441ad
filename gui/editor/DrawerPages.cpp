#include "gui/editor/DrawerPages.h"

#include "gui/editor/OrvaneMainPanel.h"

PlaceholderDrawerPage::PlaceholderDrawerPage (const juce::String& name)
{
    setName (name);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void PlaceholderDrawerPage::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (backgroundColour));
    g.fillRoundedRectangle (0.0f, 0.0f, 1054.5f, static_cast<float> (getHeight()), 10.0f);
}

ZEKPanel* makeDrawerPage (DrawerPage page, ZEKEditorInterface&, OrvaneMainPanel&)
{
    const auto index = static_cast<int> (page);
    return new PlaceholderDrawerPage (juce::isPositiveAndBelow (index, static_cast<int> (numDrawerPages))
                                          ? juce::String (drawerTabNames[index])
                                          : juce::String());
}

bool openDialogForAction (const juce::String&, ZEKEditorInterface&, OrvaneMainPanel&)
{
    // The preset dialogs come with the preset browser.
    return false;
}
