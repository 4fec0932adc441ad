#pragma once

// What the browser says when a click on a preset could not do its work: the
// preset's name, then the library's reason (ZEKPresetManagerInterface::
// getFileProblem) in plain words.

#include <juce_core/juce_core.h>

namespace browsernotices
{
juce::String gone (const juce::String& preset);
juce::String starNotSaved (const juce::String& preset, const juce::String& problem);
juce::String notLoaded (const juce::String& preset, const juce::String& problem);
juce::String notDeleted (const juce::String& preset, const juce::String& problem);
} // namespace browsernotices
