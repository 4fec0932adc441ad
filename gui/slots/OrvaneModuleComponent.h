#pragma once

#include "framework/ModuleParameters.h"
#include "gui/framework/SnapShotTextArrowButton.h"
#include "gui/framework/ZEKComponent.h"
#include "presets/PresetManagerListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ConnectionSource;
class ModuleIdentifierBase;
class ViewPortListener;
class ZEKEditorInterface;
struct ModuleAlternative;

// The base of every module panel: what a slot shows for one module kind. It
// knows its engine module, the two names the slot shows, the widgets that
// fade with the module, and optionally the sub-preset button whose menu
// saves, loads and deletes snapshots of the module's type. A press on the
// panel closes every amount pop-up and starts a drag-scroll of the module
// area. Message thread only.
class OrvaneModuleComponent : public juce::Component,
                              public juce::Button::Listener,
                              public PresetManagerListener
{
public:
    OrvaneModuleComponent (ZEKEditorInterface* owner, const juce::String& title, const juce::String& menuName,
                           int moduleId, bool hasSubpresetButton);

    // Derived panels delete their own children first; this deletes the
    // sub-preset button if still there and leaves the library.
    ~OrvaneModuleComponent() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void resized() override;

    // Hooks the slot calls; empty here.
    virtual void moduleSelected (bool on);
    virtual void setValuePopupParent (bool enabled, juce::Component* parent);
    virtual void sourceSlotAlphaChanged (int channel, float alpha);

    // The sub-preset menu.
    void buttonClicked (juce::Button* button) override;

    virtual void setModuleEnabled (bool on);
    virtual void setSourceSlotAlpha (int channel, float alpha);
    virtual void setModuleAlpha (float alpha);

    // Refreshes the sub-preset button, unless code 8 names another module.
    void presetManagerChanged (int code, int argument) override;

    // Called when the slot is switched on or off, before the fade, and with
    // false when the slot stops showing this panel.
    virtual void moduleEnabledChanged (bool on);

    // Appends unless already listed; null is ignored.
    void addFadeComponent (ZEKComponent* widget);

    // The name of the snapshot the module uses, or nothing.
    void updateSubpresetButton();

    // The slot model's alternative that holds this module, or null (no
    // library, no slot model, or a module the slot does not hold).
    ModuleAlternative* findAlternative() const;

    // The sub-preset menu as it would be shown now (empty without an alternative).
    juce::PopupMenu createSubpresetMenu();

    // Acts on a result of the sub-preset menu.
    void handleSubpresetMenuResult (int result);

    const juce::Array<ZEKComponent*>& getFadeComponents() const noexcept { return fadeComponents; }

    // The text of the alert a failed save shows.
    static constexpr const char* saveFailedText = "Subpreset could not be saved";

    // The parameter index of a parameter of this panel's module, by its index
    // in the module (see ModuleParameters.h); -1 when the module has none such.
    int parameterOf (int indexInModule) const noexcept { return getParameterIndex (moduleId, indexInModule); }

    int moduleId = 0;
    bool moduleEnabled = true;
    ModuleIdentifierBase* identifier = nullptr;
    ZEKEditorInterface* owner = nullptr;
    juce::String title;
    juce::String menuName;
    ConnectionSource* connectionSource = nullptr;
    bool hasSubpresetButton = false;
    SnapShotTextArrowButton* subpresetButton = nullptr;
    int slotId = 0;
    juce::Array<ZEKComponent*> fadeComponents;
    ViewPortListener* viewPortListener = nullptr;
    int pressY = 0;

private:
    int getModuleType() const;
    void deleteSnapshot (ModuleAlternative& alternative, int index);

    juce::Component::SafePointer<juce::Component> ownedButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneModuleComponent)
};
