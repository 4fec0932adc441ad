#pragma once

struct ModuleAlternative;

// Implemented by the main panel: a module panel cannot build the save dialog
// itself, which lives in a library built after this one.
class SubPresetDialogHost
{
public:
    virtual ~SubPresetDialogHost() = default;
    virtual void showSaveAsSubPresetDialog (ModuleAlternative& alternative) = 0;
};
