#pragma once

// What the browser says when a click on a preset or bank could not do its
// work: the preset's or bank's name, then the library's reason
// (ZEKPresetManagerInterface::getFileProblem) in plain words; and what the
// library's scans skipped.

#include <juce_core/juce_core.h>

namespace browsernotices
{
juce::String gone (const juce::String& preset);
juce::String starNotSaved (const juce::String& preset, const juce::String& problem);
juce::String notLoaded (const juce::String& preset, const juce::String& problem);
juce::String notDeleted (const juce::String& presetOrBank, const juce::String& problem);
juce::String notSaved (const juce::String& preset, const juce::String& problem);
// The library's sentences (ZEKPresetManagerInterface::takeNewSkips), one a
// line; past a few, how many more.
juce::String skipped (const juce::StringArray& sentences);
// What a folder drop left out (bankfolderimport::Result's reasons): the
// whole folder when it became no bank, else the entries not copied into it.
juce::String dropSkipped (const juce::String& bank, bool accepted, const juce::StringArray& reasons);
} // namespace browsernotices
