#pragma once

// The text-only "note" switch of the modulation panels: always the word
// "note", left-aligned, yellow when on, dark when its module is off.

#include "gui/framework/ZEKComponent.h"
#include "gui/framework/ZEKToggleButton.h"

class ZEKNoteToggleButton : public ZEKToggleButton, public ZEKComponent
{
public:
    ZEKNoteToggleButton (const juce::String& name, ZEKEditorInterface* editor, int parameterIndex);

    void paintButton (juce::Graphics& g, bool over, bool down) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKNoteToggleButton)
};
