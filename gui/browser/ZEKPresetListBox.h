#pragma once

// The preset list of the browser page and the preset pop-up: one row per
// preset of the library's filtered list, with a favourite star. It follows
// the library: a rebuilt list (code 1) re-reads the rows, and codes 1 and 2
// move the selection to the current preset. Its owner registers it with the
// library and removes it before deleting the model.

#include "presets/PresetManagerListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZEKPresetManagerInterface;

// A list box that draws no background of its own.
class ZEKListBox : public juce::ListBox
{
public:
    ZEKListBox (const juce::String& name, juce::ListBoxModel* model) : juce::ListBox (name, model) {}
    void paint (juce::Graphics&) override {}
};

class ZEKPresetListBox : public ZEKListBox, public PresetManagerListener
{
public:
    ZEKPresetListBox (const juce::String& name, juce::ListBoxModel* model, ZEKPresetManagerInterface* library);

    void presetManagerChanged (int code, int argument) override;

    // Selects the current preset's row, or clears the selection when it is not listed.
    void selectCurrentPreset();

private:
    ZEKPresetManagerInterface* library = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKPresetListBox)
};
