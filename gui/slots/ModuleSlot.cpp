/*
 * Keeps one slot's panels, shows the selected one and animates switching the slot on or off. User
 * actions such as a power click or a menu choice go only to the preset library. The library's
 * slotChanged callback calls setActiveModule, which stops any fade and applies the state at once.
 * setModuleEnabled starts a fade from the opposite alpha, and timerCallback steps slotAlpha by 0.5
 * each tick until it reaches the end, then records settledState and enables or disables the panel.
 * Fade listeners hear each alpha change by channel.
 */
#include "gui/slots/ModuleSlot.h"

#include "app/ZEKPresetManagerInterface.h"
#include "framework/ZEKGUIConnectionListener.h"
#include "framework/ZEKGUIConnectionManager.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/framework/ZEKPalette.h"
#include "gui/slots/SlotMenuRunner.h"

ModuleSlot::ModuleSlot (ZEKEditorInterface* ownerToUse, ViewPortListener* listener, int id, bool withEnableButton,
                        bool single)
    : owner (ownerToUse), slotId (id), hasEnableButton (withEnableButton), singleTitle (single),
      viewPortListener (listener)
{
    header = std::make_unique<ModuleControlComponent> (owner, hasEnableButton, this);
    addAndMakeVisible (*header);

    fillColour = ZEKPalette::colour (ZEKPalette::controlBackground);

    // Registers with the preset library so that slotChanged reaches this slot. The destructor
    // unregisters from the same library.
    if (owner != nullptr)
        if (auto* library = owner->getPresetManager())
            library->addSlotListener (this);
}

ModuleSlot::~ModuleSlot()
{
    if (owner != nullptr)
        if (auto* library = owner->getPresetManager())
            library->removeSlotListener (this);
    // The timer is stopped before the panels are deleted, so no later tick can reach a deleted
    // panel.
    stopTimer();
    fadeListeners.clear();
    // Panels leave the children as they are deleted.
    panels.clear();
    header.reset();
}

void ModuleSlot::addModule (OrvaneModuleComponent* panel)
{
    // Null and repeated panels are ignored. Each added panel is owned by the slot through the
    // OwnedArray.
    if (panel == nullptr || panels.contains (panel))
        return;

    panels.add (panel);
    panel->slotId = slotId;
    if (viewPortListener != nullptr)
        panel->viewPortListener = viewPortListener;
    // Added panels are not made children here; setActiveModule adds only the panel it shows.
    panel->setBounds (getLocalBounds());

    // Only the second panel turns the arrow on. Later panels leave it as it is.
    if (panels.size() == 2)
        header->setArrowVisible (true);
}

void ModuleSlot::applyAlphaToListeners (float alpha)
{
    for (auto* entry : fadeListeners)
        entry->listener->setSourceSlotAlpha (entry->channel, alpha);
}

void ModuleSlot::setActiveModule (int index, bool enabled)
{
    // The state applied here is final: a running fade would move it again.
    stopTimer();

    // activeIndex starts at -1, so the first valid index always switches. panels[-1] returns null,
    // so in that case there is no previous panel to remove.
    const bool valid = juce::isPositiveAndBelow (index, panels.size()) && panels[index] != nullptr;
    if (valid && index != activeIndex)
    {
        if (auto* previous = panels[activeIndex])
        {
            // Its timers run only while its module is on and shown.
            previous->moduleEnabledChanged (false);
            removeChildComponent (previous);
        }

        auto* panel = panels[index];
        panel->setVisible (true);
        // Inserted at z-order 0, behind the header that the constructor added.
        addChildComponent (panel, 0);

        header->setTitle (panel->title, singleTitle);
        // Centres the 165-wide header. In a 300-wide slot, x is 150 - 82.5 = 67.5, truncated to
        // 67.
        header->setPosition ((int) (getWidth() * 0.5 - header->getWidth() * 0.5), 1);
        activeIndex = index;
    }

    slotEnabled = enabled;
    // No fade here: alpha goes straight to 1 when on and 0 when off.
    slotAlpha = enabled ? 1.0f : 0.0f;

    auto* shown = getShownPanel();
    if (shown != nullptr)
        shown->setModuleAlpha (slotAlpha);
    header->setModuleAlpha (slotAlpha);
    applyAlphaToListeners (slotAlpha);

    header->setModuleEnabled (enabled);

    if (shown != nullptr)
    {
        shown->moduleEnabledChanged (enabled);
        shown->setModuleEnabled (enabled);
    }
}

void ModuleSlot::slotChanged (int id, int kind, bool on)
{
    if (id == slotId)
    {
        setActiveModule (kind, on);
        // moduleSelected goes only to a panel at a valid kind. An out-of-range kind still applies
        // the on/off state to the panel shown.
        if (juce::isPositiveAndBelow (kind, panels.size()) && panels[kind] != nullptr)
            panels[kind]->moduleSelected (on);
    }
    repaint();
}

void ModuleSlot::setModuleEnabled (bool on)
{
    if (owner != nullptr)
        if (auto* library = owner->getPresetManager())
            library->setSlotState (slotId, on);

    auto* shown = getShownPanel();
    if (shown != nullptr)
        shown->moduleEnabledChanged (on);

    fadeTarget = on;
    // The fade starts from the opposite end: switching on starts at 0 and rises, switching off
    // starts at 1 and falls.
    slotAlpha = on ? 0.0f : 1.0f;

    if (shown != nullptr)
    {
        shown->setModuleAlpha (slotAlpha);
        // During the fade the panel keeps the look it had before the switch.
        shown->setModuleEnabled (settledState);
    }

    // Each tick moves alpha by 0.5, so a fade takes two ticks of 2 ms: 0 to 0.5 to 1, or 1 to 0.5
    // to 0.
    startTimer (fadeIntervalMs);
    repaint();
}

void ModuleSlot::timerCallback()
{
    auto* shown = getShownPanel();

    if (fadeTarget)
    {
        slotAlpha += 0.5f;
        if (slotAlpha >= 1.0f)
        {
            // At the end, settledState records the final state. The next setModuleEnabled shows
            // that state on the panel during its fade.
            stopTimer();
            settledState = true;
            slotAlpha = 1.0f;
            if (shown != nullptr)
                shown->setModuleAlpha (1.0f);
            header->setModuleAlpha (1.0f);
            applyAlphaToListeners (1.0f);
            if (shown != nullptr)
                shown->setModuleEnabled (true);
        }
        else
        {
            if (shown != nullptr)
                shown->setModuleAlpha (slotAlpha);
            header->setModuleAlpha (slotAlpha);
            applyAlphaToListeners (slotAlpha);
        }
    }
    else
    {
        slotAlpha -= 0.5f;
        if (slotAlpha <= 0.0f)
        {
            stopTimer();
            settledState = false;
            slotAlpha = 0.0f;
            if (shown != nullptr)
                shown->setModuleAlpha (0.0f);
            header->setModuleAlpha (0.0f);
            applyAlphaToListeners (0.0f);
            if (shown != nullptr)
                shown->setModuleEnabled (false);
        }
        else if (shown != nullptr)
        {
            // Fading out, only the panel follows; the header and the
            // listeners went to 0 with the library's callback.
            shown->setModuleAlpha (slotAlpha);
        }
    }

    repaint();
    // Listeners hear sourceSlotAlphaChanged on every tick, including the last, after the new alpha
    // has been applied.
    for (auto* entry : fadeListeners)
        entry->listener->sourceSlotAlphaChanged (entry->channel, slotAlpha);
}

juce::PopupMenu ModuleSlot::createModuleMenu() const
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&juce::LookAndFeel::getDefaultLookAndFeel());
    for (int i = 0; i < panels.size(); ++i)
        menu.addItem (i + 1, panels[i]->menuName, true, false);
    return menu;
}

void ModuleSlot::showModuleMenu()
{
    const auto menu = createModuleMenu();
    juce::Component::SafePointer<ModuleSlot> self (this);
    const int result = slotmenu::show (menu, juce::PopupMenu::Options()
                                                 .withTargetComponent (header.get())
                                                 .withMinimumWidth (164));
    // The menu's loop runs every message; a closing editor may have deleted the slot.
    if (self == nullptr)
        return;
    // A dismissed menu (result 0) changes nothing. A choice goes to the library as setSlotKind,
    // not straight to setActiveModule.
    if (result > 0 && owner != nullptr)
        if (auto* library = owner->getPresetManager())
            library->setSlotKind (slotId, result - 1);
}

void ModuleSlot::addFadeListener (OrvaneModuleComponent* listener, int channel)
{
    if (listener == nullptr)
        return;
    // The entry is owned by fadeListeners; the listener it points to is not.
    auto* entry = fadeListeners.add (new FadeListenerEntry());
    entry->listener = listener;
    entry->channel = channel;
}

void ModuleSlot::paint (juce::Graphics& g)
{
    g.setColour (fillColour);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) getWidth(), (float) getHeight(), 10.0f);
}

void ModuleSlot::resized()
{
    // Every panel gets the slot's bounds, hidden ones too, so a later switch shows it at the right
    // size.
    for (auto* panel : panels)
        panel->setBounds (getLocalBounds());
}

void ModuleSlot::mouseExit (const juce::MouseEvent&)
{
    // Leaving the slot hides the amount popup of each registered connection listener, skipping
    // null entries.
    if (owner != nullptr)
        if (auto* manager = owner->getConnectionManager())
            for (int i = 0; i < manager->connectionListeners.size(); ++i)
                if (auto* listener = manager->connectionListeners[i])
                    listener->hideAmountPopup();
}
