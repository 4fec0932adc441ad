#include "gui/editor/DrawerPages.h"

#include "gui/editor/OrvaneControlPanel.h"
#include "gui/editor/OrvaneKeyboardPanel.h"
#include "gui/editor/OrvaneMainPanel.h"
#include "gui/editor/OrvaneVoiceProgramPanel.h"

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

ZEKPanel* makeDrawerPage (DrawerPage page, ZEKEditorInterface& editor, OrvaneMainPanel& mainPanel)
{
    switch (page)
    {
        case keyboardPage:
        {
            auto* keyboard = new OrvaneKeyboardPanel (&editor);
            keyboard->setValuePopupParent (true, &mainPanel);
            return keyboard;
        }
        case settingsPage:
        {
            auto* settings = new OrvaneVoiceProgramPanel (&editor);
            settings->setValuePopupParent (true, &mainPanel);
            return settings;
        }
        case controlPage:
            return new OrvaneControlPanel (&editor);
        default:
            break;
    }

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
