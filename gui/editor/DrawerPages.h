#pragma once

// Where the drawer's pages come from: the page classes of the browser,
// keyboard, settings, effects and control pages plug in here and nowhere else.

#include "gui/editor/DrawerPage.h"
#include "gui/framework/ZEKPanel.h"

class OrvaneMainPanel;
class ZEKEditorInterface;

// Builds one of the five pages; the main panel and the page may register
// with each other's action broadcasters here. Never null.
ZEKPanel* makeDrawerPage (DrawerPage page, ZEKEditorInterface& editor, OrvaneMainPanel& mainPanel);

// Shows the dialog an "open ..." action asks for (save as, delete preset,
// new bank, delete bank with its names) as an overlay of the main panel.
// False when the action opens nothing (yet).
bool openDialogForAction (const juce::String& action, ZEKEditorInterface& editor, OrvaneMainPanel& mainPanel);
