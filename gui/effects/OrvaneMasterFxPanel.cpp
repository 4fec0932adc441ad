#include "gui/effects/OrvaneMasterFxPanel.h"

#include "app/ZEKPresetManagerInterface.h"
#include "gui/effects/OrvaneMasterFxSlot.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/framework/ZEKPalette.h"

OrvaneMasterFxPanel::OrvaneMasterFxPanel (ZEKEditorInterface* e) : owner (e)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);

    auto* library = owner != nullptr ? owner->getPresetManager() : nullptr;
    for (int i = 0; i < (int) slots.size(); ++i)
    {
        const int id = firstSlotId + i;
        auto* slot = new OrvaneMasterFxSlot (owner, id, i);
        slots[(size_t) i] = slot;
        addAndMakeVisible (slot);
        slot->setBounds (slotWidth * i, 0, slotWidth, slotHeight);

        // Brought to the library's state at once, as the module area does with its slots.
        const int kind = library != nullptr ? library->getSlotKind (id) : 0;
        const bool on = library != nullptr ? library->getSlotState (id) : true;
        slot->slotAlpha = owner != nullptr ? owner->getDefaultAlpha() : 1.0f;
        for (auto* panel : slot->getPanels())
            panel->updateSubpresetButton();
        slot->setActiveModule (kind, on);
    }
}

OrvaneMasterFxPanel::~OrvaneMasterFxPanel()
{
    for (int i = getNumChildComponents(); --i >= 0;)
        delete getChildComponent (i);
}

void OrvaneMasterFxPanel::paint (juce::Graphics& g)
{
    const int h = getHeight();

    // The rounded background is drawn once per size into an image: a path
    // this large, clipped to the several rectangles of a partial repaint,
    // makes JUCE's edge table copy between overlapping ranges.
    if (background.getWidth() != getWidth() || background.getHeight() != h)
    {
        background = {};
        if (getWidth() > 0 && h > 0)
        {
            background = juce::Image (juce::Image::ARGB, getWidth(), h, true, juce::SoftwareImageType());
            juce::Graphics bg (background);
            bg.setColour (ZEKPalette::colour (ZEKPalette::panelBackground));
            bg.fillRoundedRectangle (0.0f, 0.0f, 1054.0f, (float) h, 10.0f);
        }
    }
    if (background.isValid())
        g.drawImageAt (background, 0, 0);

    if (h >= 11)
    {
        g.setColour (juce::Colours::black);
        g.fillRect (351, 5, 1, h - 10);
        g.fillRect (703, 5, 1, h - 10);
    }
}

void OrvaneMasterFxPanel::setValuePopupParent (bool show, juce::Component* parent)
{
    for (auto* slot : slots)
        if (slot != nullptr)
            for (auto* panel : slot->getPanels())
                panel->setValuePopupParent (show, parent);
}
