#pragma once

#include "gui/slots/ModuleControlComponent.h"
#include "gui/slots/OrvaneModuleComponent.h"
#include "presets/PresetManagerListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ViewPortListener;
class ZEKEditorInterface;

// The on-screen box of one module slot. It owns one panel per module kind
// the slot can hold and shows the current one; its header switches the slot
// on or off and chooses the module, always through the preset library, whose
// slotChanged then brings the slot up to date. Switching on or off fades the
// panel, the header and the fade listeners in two 2 ms steps.
// Message thread only.
class ModuleSlot : public juce::Component,
                   public SlotListener,
                   public juce::Timer
{
public:
    ModuleSlot (ZEKEditorInterface* owner, ViewPortListener* viewPortListener, int slotId, bool hasEnableButton,
                bool singleTitle);
    ~ModuleSlot() override;

    // Appends a panel (no duplicates), gives it the slot id and the viewport
    // listener; the second panel brings the header's arrow.
    void addModule (OrvaneModuleComponent* panel);

    // Shows panel `index` and applies the state at once, stopping a running
    // fade. A kind outside the panels keeps the panel shown.
    void setActiveModule (int index, bool enabled);

    // Switches the slot through the preset library, then fades.
    void setModuleEnabled (bool on);

    // The module menu at the header; a choice goes to the preset library.
    void showModuleMenu();

    // The menu as it would be shown now.
    juce::PopupMenu createModuleMenu() const;

    // A pair registered twice hears every call twice.
    void addFadeListener (OrvaneModuleComponent* listener, int channel);

    void slotChanged (int slotId, int kind, bool on) override;
    void timerCallback() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseExit (const juce::MouseEvent& event) override;

    // The panel shown now, or null.
    OrvaneModuleComponent* getShownPanel() const noexcept { return panels[activeIndex]; }

    struct FadeListenerEntry
    {
        OrvaneModuleComponent* listener = nullptr;   // not owned
        int channel = 0;
    };

    juce::OwnedArray<OrvaneModuleComponent> panels;
    bool slotEnabled = true;
    float slotAlpha = 1.0f;
    bool settledState = true;
    ZEKEditorInterface* owner = nullptr;
    int activeIndex = -1;
    int slotId = 0;
    bool hasEnableButton = false;
    bool singleTitle = false;
    bool fadeTarget = true;
    juce::OwnedArray<FadeListenerEntry> fadeListeners;
    ViewPortListener* viewPortListener = nullptr;
    juce::Colour fillColour;
    std::unique_ptr<ModuleControlComponent> header;

    // The fade's period.
    static constexpr int fadeIntervalMs = 2;

private:
    void applyAlphaToListeners (float alpha);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleSlot)
};
