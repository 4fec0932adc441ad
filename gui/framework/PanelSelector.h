#pragma once

// The drawer: owns its pages, knows each page's bottom tab, shows exactly one
// page (or none) and marks its tab. Hidden pages stay alive with their state.

#include "gui/framework/ZEKBottomTabButton.h"
#include "gui/framework/ZEKPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PanelSelector : public juce::Component, public juce::ActionBroadcaster
{
public:
    PanelSelector (int pageWidth, int pageHeight);
    ~PanelSelector() override;

    void addPanel (ZEKPanel* page, ZEKBottomTabButton* tab);
    // -1 or an index beyond the pages shows none, and is remembered.
    void selectPanel (int index, bool updateTabs);

    void paint (juce::Graphics&) override {}

    juce::OwnedArray<ZEKPanel> panels;
    juce::Array<ZEKBottomTabButton*> tabs;  // not owned: they belong to the bottom bar
    int selectedIndex = -1;
    int pageWidth = 0;
    int pageHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelSelector)
};
