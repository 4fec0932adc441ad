#pragma once

// How the toolbar opens the preset pop-up: a pop-up menu whose only item is
// a new callout (owned by the menu), shown asynchronously against the
// preset-name button. With a parent component the menu is a child of it
// (it then receives the editor window's keys and scales with the editor);
// without one it is a window of its own, which on X11 never takes the
// keyboard focus, so the search field could not be typed into.

#include "gui/browser/OrvanePresetBrowserCallout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZEKEditorInterface;

namespace presetbrowserpopup
{
// A menu holding one new callout for the editor, with that look-and-feel (may
// be null). `created`, when given, gets the callout (owned by the menu item).
std::unique_ptr<juce::PopupMenu> build (ZEKEditorInterface* editor, juce::LookAndFeel* lookAndFeel,
                                        OrvanePresetBrowserCallout** created = nullptr);

// Shows it targeted at the button; the menu's result is not used.
void show (juce::PopupMenu& menu, juce::Component& presetNameButton, juce::Component* parent);
} // namespace presetbrowserpopup
