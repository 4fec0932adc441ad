/*
 * Builds the mixer panel's six channel knobs and captions from a table, and keeps each channel's
 * knob in step with the slot that feeds it. The panel hears on/off changes from the preset library
 * through slotChanged. It hears the source slots' fades through setSourceSlotAlpha and
 * sourceSlotAlphaChanged, indexed by channel = slot id - 1.
 */
#include "gui/slots/OrvaneMixerSlot.h"

#include "app/ZEKPresetManagerInterface.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/slots/PanelBuilding.h"

// Each row holds the caption text, caption x and width, knob name and knob x. Only the feedback
// row is wider (76) and places its knob 10 to the right of its caption.
const std::array<OrvaneMixerModule::Channel, OrvaneMixerModule::numChannels> OrvaneMixerModule::channels { {
    { "osc 1", 5, 56, "osc1", 5 },
    { "osc 2", 62, 56, "osc2", 62 },
    { "osc 3", 119, 56, "osc3", 119 },
    { "osc 4", 176, 56, "osc4", 176 },
    { "noise", 233, 56, "noise", 233 },
    { "feedback", 280, 76, "Feedback", 290 },
} };

OrvaneMixerModule::OrvaneMixerModule (ZEKEditorInterface* e)
    : OrvaneModuleComponent (e, "mixer", "mixer", engineModule, false)
{
    for (int c = 0; c < numChannels; ++c)
    {
        const auto& ch = channels[(size_t) c];
        channelLabels[(size_t) c] = panelbuild::addLabel (*this, ch.labelText, { ch.labelX, 25, ch.labelWidth, 20 });
    }
    for (int c = 0; c < numChannels; ++c)
    {
        const auto& ch = channels[(size_t) c];
        // Channel c uses level parameter firstLevelParameter + c and input firstInput + c, so
        // channel 0 uses input 6 and feedback (c = 5) uses input 11.
        channelKnobs[(size_t) c] = panelbuild::addKnob (*this, ch.knobName, firstLevelParameter + c, firstInput + c, 3,
                                                        2, false, panelbuild::accent(), { ch.knobX, 42 }, 2);
    }

    if (owner != nullptr)
        if (auto* library = owner->getPresetManager())
        {
            library->addSlotListener (this);
            registered = true;
            for (int c = 0; c < numChannels; ++c)
                channelKnobs[(size_t) c]->setModuleEnabled (library->getSlotState (c + 1));
        }
}

OrvaneMixerModule::~OrvaneMixerModule()
{
    // registered is true only if the library was found at construction, so owner is not null here.
    if (registered)
        if (auto* library = owner->getPresetManager())
            library->removeSlotListener (this);
    deleteAllChildren();
}

void OrvaneMixerModule::setValuePopupParent (bool enabled, juce::Component* parent)
{
    for (auto* knob : channelKnobs)
        panelbuild::setValuePopup (knob, enabled, parent);
}

void OrvaneMixerModule::setSourceSlotAlpha (int channel, float alpha)
{
    if (channel < 0 || channel >= numChannels)
        return;
    channelKnobs[(size_t) channel]->setModuleAlpha (alpha);
    channelLabels[(size_t) channel]->setModuleAlpha (alpha);
}

void OrvaneMixerModule::sourceSlotAlphaChanged (int channel, float alpha)
{
    if (channel < 0 || channel >= numChannels)
        return;
    setSourceSlotAlpha (channel, alpha);
    channelKnobs[(size_t) channel]->repaint();
    channelLabels[(size_t) channel]->repaint();
}

void OrvaneMixerModule::slotChanged (int slotId, int, bool on)
{
    // Slot ids 1 to 6 map to channels 0 to 5. Any other id, such as the mixer's own slot 7, is
    // ignored.
    if (slotId >= 1 && slotId <= numChannels)
        channelKnobs[(size_t) (slotId - 1)]->setModuleEnabled (on);
}

OrvaneMixerSlot::OrvaneMixerSlot (ZEKEditorInterface* e, ViewPortListener* listener)
    : ModuleSlot (e, listener, slotNumber, false, true)
{
    mixer = new OrvaneMixerModule (e);
    // mixer is kept as a raw pointer for getMixerPanel; the slot owns the panel after addModule.
    addModule (mixer);
}

OrvaneMixerSlot::~OrvaneMixerSlot() = default;
