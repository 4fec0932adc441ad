#pragma once

#include <juce_core/juce_core.h>

// Told by a preset search field of its new text after each edit.
class SpotlightListener
{
public:
    virtual ~SpotlightListener() = default;
    virtual void spotlightTextChanged (const juce::String& text) = 0;
};
