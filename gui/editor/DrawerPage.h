#pragma once

// The drawer's pages, in drawer order; the index is the page's position.
enum DrawerPage : int
{
    noDrawerPage = -1,
    patchesPage = 0,
    keyboardPage = 1,
    settingsPage = 2,
    effectsPage = 3,
    controlPage = 4,
    numDrawerPages = 5
};

// The tab (button name and text) of each page.
inline const char* const drawerTabNames[numDrawerPages] = { "patches", "keyboard", "settings", "effects", "control" };
