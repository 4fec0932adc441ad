/*
 * Builds the drawer's pages and opens the browser dialogs for the main panel. makeDrawerPage
 * returns a newly allocated page for each DrawerPage value, wiring action listeners or pop-up
 * parents where a page needs them. openDialogForAction turns an action string into a dialog, sizes
 * it to the whole window, makes the main panel its action listener, and hands it to showOverlay.
 */
#include "gui/editor/DrawerPages.h"

#include "gui/browser/AddBankDialog.h"
#include "gui/browser/BrowserActions.h"
#include "gui/browser/DeleteBankDialog.h"
#include "gui/browser/DeletePresetDialog.h"
#include "gui/browser/OrvanePresetBrowser.h"
#include "gui/browser/SaveAsDialog.h"
#include "gui/editor/OrvaneControlPanel.h"
#include "gui/editor/OrvaneKeyboardPanel.h"
#include "gui/editor/OrvaneMainPanel.h"
#include "gui/editor/OrvaneVoiceProgramPanel.h"
#include "gui/effects/OrvaneMasterFxPanel.h"
#include "gui/framework/PanelSelector.h"
#include "gui/framework/ZEKEditorInterface.h"

ZEKPanel* makeDrawerPage (DrawerPage page, ZEKEditorInterface& editor, OrvaneMainPanel& mainPanel)
{
    switch (page)
    {
        case patchesPage:
        {
            // The page asks the main panel for its dialogs; the main panel
            // relays the folder updates back to it.
            auto* browser = new OrvanePresetBrowser (&editor);
            // The two listen to each other: the page sends its requests to the main panel, and the
            // main panel sends its updates back to the page.
            browser->addActionListener (&mainPanel);
            mainPanel.addActionListener (browser);
            return browser;
        }
        case keyboardPage:
        {
            auto* keyboard = new OrvaneKeyboardPanel (&editor);
            // Value pop-ups are given the main panel as their parent, not the page.
            keyboard->setValuePopupParent (true, &mainPanel);
            return keyboard;
        }
        case settingsPage:
        {
            auto* settings = new OrvaneVoiceProgramPanel (&editor);
            settings->setValuePopupParent (true, &mainPanel);
            return settings;
        }
        case effectsPage:
        {
            auto* effects = new OrvaneMasterFxPanel (&editor);
            effects->setValuePopupParent (true, &mainPanel);
            return effects;
        }
        case controlPage:
            // The control page gets neither a pop-up parent nor listeners.
            return new OrvaneControlPanel (&editor);
        case noDrawerPage:
        case numDrawerPages:
            break;
    }

    // Not a page: an empty one keeps the drawer whole.
    jassertfalse;
    auto* empty = new ZEKPanel();
    empty->setWantsKeyboardFocus (false);
    empty->setMouseClickGrabsKeyboardFocus (false);
    return empty;
}

bool openDialogForAction (const juce::String& action, ZEKEditorInterface& editor, OrvaneMainPanel& mainPanel)
{
    auto* library = editor.getPresetManager();
    // Without a preset manager, no action opens anything.
    if (library == nullptr)
        return false;

    BrowserDialog* dialog = nullptr;
    if (action == BrowserActions::openSaveAs)
        dialog = new SaveAsDialog (library);
    else if (action == BrowserActions::openDeletePreset)
        dialog = new DeletePresetDialog (&editor);
    else if (action == BrowserActions::openNewBank)
        dialog = new AddBankDialog (library);
    else if (action.startsWith ("open delete bank window"))
    {
        // The names come from the page's pending list, never from the text.
        auto* browser = dynamic_cast<OrvanePresetBrowser*> (mainPanel.getDrawer().panels[patchesPage]);
        if (browser == nullptr)
            return false;
        dialog = new DeleteBankDialog (library, browser->getPendingBankDeletion());
    }

    if (dialog == nullptr)
        return false;

    // Covers the whole window, so the dialogs' isOutsideBox tests work in window coordinates.
    dialog->setBounds (0, 0, 1069, 682);
    dialog->addActionListener (&mainPanel);
    mainPanel.showOverlay (dialog);
    return true;
}
