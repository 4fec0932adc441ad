#pragma once

// Where the drawer's pages come from: one function per page kind, so the
// page classes of the browser, keyboard, settings, effects and control pages
// plug in here and nowhere else. A page not built yet is a plain page that
// paints the common page background.

#include "gui/editor/DrawerPage.h"
#include "gui/framework/ZEKPanel.h"

class OrvaneMainPanel;
class ZEKEditorInterface;

// The common background of a drawer page: a rounded rectangle
// (0, 0, 1054.5, height), corner 10, 0xFF242424.
class PlaceholderDrawerPage : public ZEKPanel
{
public:
    explicit PlaceholderDrawerPage (const juce::String& name);
    void paint (juce::Graphics& g) override;

    static constexpr juce::uint32 backgroundColour = 0xFF242424;
};

// Builds the page; the main panel and the page may register with each
// other's action broadcasters here. Never null.
ZEKPanel* makeDrawerPage (DrawerPage page, ZEKEditorInterface& editor, OrvaneMainPanel& mainPanel);

// Shows the dialog an "open ..." action asks for (save as, delete preset,
// new bank, delete bank with its names) as an overlay of the main panel.
// False when the action opens nothing (yet).
bool openDialogForAction (const juce::String& action, ZEKEditorInterface& editor, OrvaneMainPanel& mainPanel);
