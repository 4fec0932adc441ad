/*
 * Base panel for a slot module. It resolves the module's identifier and type, relays press and
 * drag to a viewport listener for scrolling, and forwards fade and enabled state to its registered
 * widgets. With a subpreset button, it follows the preset library's changes and builds a menu of
 * the snapshots of its module type. The chosen item is then routed to save, save-as, apply or
 * delete on the module's current alternative. Each library lookup is repeated at use time and
 * returns early on any missing link.
 */
#include "gui/slots/OrvaneModuleComponent.h"

#include "app/ZEKPresetManagerInterface.h"
#include "engine/ZEKSynthesizerInterface.h"
#include "framework/ModuleIdTable.h"
#include "framework/ModuleIdentifier.h"
#include "framework/ZEKGUIConnectionListener.h"
#include "framework/ZEKGUIConnectionManager.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/slots/SlotMenuRunner.h"
#include "gui/slots/SubPresetDialogHost.h"
#include "gui/slots/ViewPortListener.h"
#include "presets/OrvanePresetManager.h"
#include "presets/PresetFiles.h"

OrvaneModuleComponent::OrvaneModuleComponent (ZEKEditorInterface* ownerToUse, const juce::String& titleText,
                                              const juce::String& menuText, int module, bool withSubpresetButton)
    : moduleId (module), owner (ownerToUse), title (titleText), menuName (menuText),
      hasSubpresetButton (withSubpresetButton)
{
    if (owner != nullptr)
        if (auto* synthesizer = owner->getBridgedSynthesizer())
            identifier = synthesizer->getModuleIdentifier (moduleId);

    if (hasSubpresetButton)
    {
        // The button's constructor gives it the arrow font and both arrows,
        // and lets it paint past its bounds.
        subpresetButton = new SnapShotTextArrowButton ("subpreset");
        // ownedButton watches the same button, so later code can tell whether a derived panel has
        // deleted it.
        ownedButton = subpresetButton;
        addAndMakeVisible (subpresetButton);
        subpresetButton->addListener (this);
        if (owner != nullptr)
            if (auto* library = owner->getPresetManager())
                library->addListener (this);
    }
}

OrvaneModuleComponent::~OrvaneModuleComponent()
{
    if (hasSubpresetButton && owner != nullptr)
        if (auto* library = owner->getPresetManager())
            library->removeListener (this);

    // A derived panel may already have deleted it with its other children.
    if (auto* button = ownedButton.getComponent())
        delete button;
}

void OrvaneModuleComponent::resized()
{
    if (subpresetButton != nullptr && ownedButton != nullptr)
        subpresetButton->setBounds (getWidth() - 97, 5, 84, 22);
}

void OrvaneModuleComponent::mouseDown (const juce::MouseEvent& event)
{
    // pressY is the reference that mouseDrag measures scroll offsets from.
    pressY = event.y;
    if (viewPortListener != nullptr)
    {
        viewPortListener->dragging = true;
        viewPortListener->dragStartY = event.y;
    }

    // Any press on the panel hides the amount popup of every connection listener.
    if (owner != nullptr)
        if (auto* manager = owner->getConnectionManager())
            // A closing pop-up may change nothing in the list, but read the
            // count at every step in case it does.
            for (int i = 0; i < manager->connectionListeners.size(); ++i)
                if (auto* listener = manager->connectionListeners[i])
                    listener->hideAmountPopup();
}

void OrvaneModuleComponent::mouseDrag (const juce::MouseEvent& event)
{
    if (viewPortListener != nullptr && viewPortListener->active)
        viewPortListener->viewPortMoved (event.y - pressY);
}

void OrvaneModuleComponent::mouseUp (const juce::MouseEvent&)
{
    if (viewPortListener != nullptr)
        viewPortListener->dragging = false;
}

void OrvaneModuleComponent::moduleSelected (bool) {}
void OrvaneModuleComponent::setValuePopupParent (bool, juce::Component*) {}
void OrvaneModuleComponent::sourceSlotAlphaChanged (int, float) {}
void OrvaneModuleComponent::setSourceSlotAlpha (int, float) {}
void OrvaneModuleComponent::moduleEnabledChanged (bool) {}

void OrvaneModuleComponent::setModuleEnabled (bool on)
{
    moduleEnabled = on;
    // The own flag is stored; the alpha in setModuleAlpha below is only forwarded.
    for (auto* widget : fadeComponents)
        widget->setModuleEnabled (on);
}

void OrvaneModuleComponent::setModuleAlpha (float alpha)
{
    if (subpresetButton != nullptr && ownedButton != nullptr)
        subpresetButton->setModuleAlpha (alpha);
    for (auto* widget : fadeComponents)
        widget->setModuleAlpha (alpha);
}

void OrvaneModuleComponent::addFadeComponent (ZEKComponent* widget)
{
    // Null widgets are ignored, and a widget added twice still receives each call once.
    if (widget != nullptr)
        fadeComponents.addIfNotAlreadyThere (widget);
}

int OrvaneModuleComponent::getModuleType() const
{
    return identifier != nullptr ? (int) identifier->moduleType : getModuleTypeOfModuleId (moduleId);
}

ModuleAlternative* OrvaneModuleComponent::findAlternative() const
{
    auto* library = owner != nullptr ? owner->getPresetLibrary() : nullptr;
    if (library == nullptr)
        return nullptr;
    // Returns null when any link is missing: owner, library, slot model, or a valid alternative
    // for this module.
    auto* model = library->getSlotModel (slotId);
    if (model == nullptr)
        return nullptr;
    const int k = model->findAlternativeOfModule (moduleId);
    return model->isValidAlternative (k) ? model->alternatives[k] : nullptr;
}

void OrvaneModuleComponent::updateSubpresetButton()
{
    if (subpresetButton == nullptr || ownedButton == nullptr)
        return;
    auto* alternative = findAlternative();
    if (alternative == nullptr)
        return;

    // An alternative that uses no snapshot shows empty text.
    subpresetButton->text = alternative->usesSnapshot ? alternative->snapshotName : juce::String();
    subpresetButton->repaint();
}

void OrvaneModuleComponent::presetManagerChanged (int code, int argument)
{
    // Snapshot changes for other modules are ignored; every other code refreshes the button.
    if (code == PresetLibraryCode::snapshotChanged && argument != moduleId)
        return;
    updateSubpresetButton();
}

juce::PopupMenu OrvaneModuleComponent::createSubpresetMenu()
{
    juce::PopupMenu menu;
    auto* alternative = findAlternative();
    const int type = getModuleType();
    // An empty menu is returned when there is no alternative or the type has no snapshot list.
    if (alternative == nullptr || ! juce::isPositiveAndBelow (type, OrvanePresetManager::numSnapshotLists))
        return menu;

    auto& list = owner->getPresetLibrary()->getSnapshotList (type);

    // current ticks the entry whose name matches the alternative's snapshot; it stays -1 when none
    // matches.
    int current = -1;
    if (alternative->usesSnapshot)
        for (int i = 0; i < list.size(); ++i)
            if (list[i]->moduleType == type && list[i]->name == alternative->snapshotName)
            {
                current = i;
                break;
            }

    if (alternative->usesSnapshot)
        menu.addItem (2, "save " + alternative->snapshotName);
    menu.addItem (3, "save as...");

    juce::PopupMenu deleteMenu;
    for (int i = 0; i < list.size(); ++i)
        if (list[i]->moduleType == type)
            deleteMenu.addItem (10000 + i, list[i]->name);
    menu.addSubMenu ("delete", deleteMenu, true);
    menu.addSeparator();

    for (int i = 0; i < list.size(); ++i)
        if (list[i]->moduleType == type)
            menu.addItem (5 + i, list[i]->name, true, i == current);
    return menu;
}

void OrvaneModuleComponent::buttonClicked (juce::Button* button)
{
    if (button == nullptr || button != subpresetButton || findAlternative() == nullptr)
        return;

    const auto menu = createSubpresetMenu();
    juce::Component::SafePointer<OrvaneModuleComponent> self (this);
    // slotmenu::show returns only after the menu closes, so the SafePointer is checked afterwards.
    const int result = slotmenu::show (menu, juce::PopupMenu::Options().withTargetComponent (subpresetButton));
    // The menu's loop runs every message; a closing editor may have deleted the panel.
    if (self != nullptr)
        handleSubpresetMenuResult (result);
}

void OrvaneModuleComponent::handleSubpresetMenuResult (int result)
{
    // The alternative is looked up again, since it may have changed while the menu was open; a
    // result of 0 or below means nothing was chosen.
    auto* alternative = findAlternative();
    auto* library = owner != nullptr ? owner->getPresetLibrary() : nullptr;
    if (result <= 0 || alternative == nullptr || library == nullptr)
        return;

    if (result == 2)
    {
        if (library->saveSnapshot (*alternative, alternative->snapshotName) != SnapshotResult::saved)
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, saveFailedText,
                                                    library->getFileProblem());
    }
    else if (result == 3)
    {
        // The dialog lives in a library built after this one: the main panel makes it.
        if (auto* host = dynamic_cast<SubPresetDialogHost*> (owner->getMainComponent()))
            host->showSaveAsSubPresetDialog (*alternative);
    }
    else if (result >= 5 && result < 10000)
    {
        // The id is turned back into the index in the type's snapshot list.
        library->applySnapshot (*alternative, result - 5);
    }
    else if (result >= 10000)
    {
        deleteSnapshot (*alternative, result - 10000);
    }
}

void OrvaneModuleComponent::deleteSnapshot (ModuleAlternative& alternative, int index)
{
    auto* library = owner->getPresetLibrary();
    const int type = getModuleType();
    if (! juce::isPositiveAndBelow (type, OrvanePresetManager::numSnapshotLists))
        return;

    auto& list = library->getSnapshotList (type);
    // Out-of-range indices and names without a snapshot file are ignored.
    if (! juce::isPositiveAndBelow (index, list.size()))
        return;

    const auto name = list[index]->name;
    const auto file = library->getSnapshotFile (name);
    if (! file.has_value())
        return;

    // A missing file (or a folder in its place) keeps its entry.
    if (presetfiles::isRegularFile (*file) && presetfiles::deleteFile (library->getSubPresetsFolder(), *file))
        library->removeSnapshotAt (list, index);

    // Only its own snapshot detaches the module: a reference to another one
    // would otherwise be lost with the next preset save.
    if (alternative.usesSnapshot && alternative.snapshotName == name)
    {
        alternative.usesSnapshot = false;
        alternative.snapshotName = {};
    }

    // Listeners are notified with this module's id even when the file could not be deleted.
    library->notifyListeners (8, moduleId);
}
