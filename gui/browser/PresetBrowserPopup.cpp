/*
 * Builds the preset pop-up as a menu holding one custom item that wraps a new browser callout, and
 * shows it without blocking.
 */
#include "gui/browser/PresetBrowserPopup.h"

namespace presetbrowserpopup
{
std::unique_ptr<juce::PopupMenu> build (ZEKEditorInterface* editor, juce::LookAndFeel* lookAndFeel,
                                        OrvanePresetBrowserCallout** created)
{
    auto menu = std::make_unique<juce::PopupMenu>();
    menu->setLookAndFeel (lookAndFeel);
    auto item = std::make_unique<PresetBrowserMenuItem> (std::make_unique<OrvanePresetBrowserCallout> (editor));
    // The address is taken before the item is moved into the menu, because `item` is empty after
    // the move.
    if (created != nullptr)
        *created = &item->getCallout();
    menu->addCustomItem (1, std::move (item), nullptr);
    return menu;
}

void show (juce::PopupMenu& menu, juce::Component& presetNameButton, juce::Component* parent)
{
    auto options = juce::PopupMenu::Options().withTargetComponent (&presetNameButton);
    // Without a parent the menu opens as a window of its own.
    if (parent != nullptr)
        options = options.withParentComponent (parent);
    menu.showMenuAsync (options);
}
} // namespace presetbrowserpopup
