#include "gui/browser/BrowserNotices.h"

namespace browsernotices
{
juce::String gone (const juce::String& preset)
{
    return "\"" + preset + "\" is taken off the list: its file is gone.";
}

juce::String starNotSaved (const juce::String& preset, const juce::String& problem)
{
    return "The star of \"" + preset + "\" is not saved: " + problem + ".";
}

juce::String notLoaded (const juce::String& preset, const juce::String& problem)
{
    return "\"" + preset + "\" could not be loaded: " + problem + ".";
}

juce::String notDeleted (const juce::String& preset, const juce::String& problem)
{
    return "\"" + preset + "\" could not be deleted: " + problem + ".";
}
} // namespace browsernotices
