/*
 * Keeps the pages in an owning array and their tabs in a non-owning array, matched by index.
 * selectPanel detaches the shown page and unmarks its tab, then attaches and marks the new one.
 * Only the shown page is a child, so the others keep their state without painting.
 */
#include "gui/framework/PanelSelector.h"

PanelSelector::PanelSelector (int width, int height)
    : pageWidth (width), pageHeight (height)
{
    // It takes no clicks itself; its pages do.
    setInterceptsMouseClicks (false, true);
    setWantsKeyboardFocus (false);
}

PanelSelector::~PanelSelector()
{
    // The pages are detached before the array deletes them.
    removeAllChildren();
    panels.clear (true);
}

void PanelSelector::addPanel (ZEKPanel* page, ZEKBottomTabButton* tab)
{
    if (page != nullptr)
    {
        if (! panels.contains (page))
            panels.add (page);
        // Every page sits 18 pixels down, at the page size given to the constructor, and is
        // repositioned on each add.
        page->setBounds (0, 18, pageWidth, pageHeight);
    }
    tabs.addIfNotAlreadyThere (tab);
}

void PanelSelector::selectPanel (int index, bool updateTabs)
{
    if (selectedIndex != -1)
    {
        if (updateTabs && juce::isPositiveAndBelow (selectedIndex, tabs.size()) && tabs[selectedIndex] != nullptr)
        {
            auto* tab = tabs[selectedIndex];
            tab->setModuleAlpha (0.0f);
            tab->setToggleState (false, juce::dontSendNotification);
            tab->repaint();
        }
        // panels[] gives null out of range, so an index beyond the pages detaches nothing.
        if (auto* shown = panels[selectedIndex])
            if (shown->getParentComponent() == this)
                removeChildComponent (shown);
    }

    if (auto* page = juce::isPositiveAndBelow (index, panels.size()) ? panels[index] : nullptr)
    {
        page->setVisible (true);
        addChildComponent (page);
        page->toFront (false);
    }
    // Stored even when no page exists, so the next call still unmarks that tab.
    selectedIndex = index;

    if (updateTabs && juce::isPositiveAndBelow (index, tabs.size()) && tabs[index] != nullptr)
    {
        auto* tab = tabs[index];
        tab->setModuleAlpha (1.0f);
        tab->setToggleState (true, juce::dontSendNotification);
        tab->repaint();
    }
    repaint();
}
