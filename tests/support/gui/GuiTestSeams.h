#pragma once

// The interface's private state that tests read or reset (each class
// declares the nested `TestSeam`; only the tests define it), and the tool
// bar's children, found as a user sees them: by name and kind.

#include "gui/editor/OrvaneToolBar.h"
#include "gui/framework/MeterComponent.h"
#include "gui/framework/OrvaneFontManager.h"
#include "gui/framework/OrvaneKnob.h"
#include "gui/framework/ZEK2dToggleButton.h"
#include "gui/framework/ZEKComboBox.h"
#include "gui/framework/ZEKLookAndFeel.h"
#include "gui/framework/ZEKPresetButton.h"

#include <gtest/gtest.h>

struct ZEKLookAndFeel::TestSeam
{
    // The next window drawn is taken as the process's first again.
    static void forgetFirstTitleBarHeight() noexcept { ZEKLookAndFeel::firstTitleBarHeightSet = false; }
};

struct OrvaneFontManager::TestSeam
{
    // The Book and Bold faces, held for the product's own drawing but never handed out.
    static const juce::Font& bookFont (const OrvaneFontManager& manager) noexcept { return manager.bookFont; }
    static const juce::Font& boldFont (const OrvaneFontManager& manager) noexcept { return manager.boldFont; }
};

struct OrvaneToolBar::TestSeam
{
    // Presses of the name button, each of which opens the preset pop-up.
    static int presetPopupRequests (const OrvaneToolBar& bar) noexcept { return bar.presetPopupRequests; }
};

namespace guitest
{
// The `index`-th child of the tool bar of that kind and name (an empty name
// takes any); a failure and a crash-free null when there is none.
template <typename Child>
Child* toolBarChild (const OrvaneToolBar& bar, const juce::String& name, int index = 0)
{
    for (auto* c : bar.getChildren())
        if (auto* typed = dynamic_cast<Child*> (c))
            if ((name.isEmpty() || c->getName() == name) && index-- == 0)
                return typed;
    ADD_FAILURE() << "the tool bar has no child \"" << name << "\"";
    return nullptr;
}

inline ZEKPresetButton& toolBarPresetButton (const OrvaneToolBar& bar) { return *toolBarChild<ZEKPresetButton> (bar, "preset"); }
inline ZEKComboBox& toolBarChannelBox (const OrvaneToolBar& bar) { return *toolBarChild<ZEKComboBox> (bar, "midi channel"); }
inline ZEK2dToggleButton& toolBarLearnButton (const OrvaneToolBar& bar) { return *toolBarChild<ZEK2dToggleButton> (bar, "midi learn"); }
inline OrvaneKnob& toolBarMasterKnob (const OrvaneToolBar& bar) { return *toolBarChild<OrvaneKnob> (bar, "Master"); }
inline MeterComponent& toolBarLeftMeter (const OrvaneToolBar& bar) { return *toolBarChild<MeterComponent> (bar, {}, 0); }
inline MeterComponent& toolBarRightMeter (const OrvaneToolBar& bar) { return *toolBarChild<MeterComponent> (bar, {}, 1); }
} // namespace guitest
