/*
 * Builds the browser's sentences for people: one fixed wording for each failed action, with the
 * preset or bank name in quotes and the library's reason after it, plus shortened summaries of
 * scan skips and folder drops. Each function only joins strings and shares no state.
 */
#include "gui/browser/BrowserNotices.h"

#include <algorithm>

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

juce::String notDeleted (const juce::String& presetOrBank, const juce::String& problem)
{
    return "\"" + presetOrBank + "\" could not be deleted: " + problem + ".";
}

juce::String notSaved (const juce::String& preset, const juce::String& problem)
{
    return "\"" + preset + "\" is not saved: " + problem + ".";
}

juce::String skipped (const juce::StringArray& sentences)
{
    // The notice holds about six lines; the rest went to standard error too.
    constexpr int shown = 3;
    // removeRange clamps to the array, so three or fewer sentences stay as they are. With five,
    // three are kept and "And 2 more skipped." follows.
    juce::StringArray lines (sentences);
    lines.removeRange (shown, lines.size());
    if (sentences.size() > shown)
        lines.add ("And " + juce::String (sentences.size() - shown) + " more skipped.");
    return lines.joinIntoString ("\n");
}

juce::String dropSkipped (const juce::String& bank, bool accepted, const juce::StringArray& reasons)
{
    // An empty result means there is nothing to show; FolderListBox::filesDropped checks
    // isNotEmpty before it adds a notice.
    if (reasons.isEmpty())
        return {};
    if (! accepted)
        return "Not taken as a bank: " + reasons[0] + ".";

    const int n = reasons.size();
    // The header agrees in number with the count. One reason gives "1 dropped entry is". Three
    // give "3 dropped entries are", then two reasons, then "And 1 more.".
    juce::StringArray lines { "In the bank \"" + bank + "\", " + juce::String (n)
                              + (n == 1 ? " dropped entry is" : " dropped entries are") + " not copied:" };
    constexpr int shown = 2;
    for (int i = 0; i < std::min (n, shown); ++i)
        lines.add (reasons[i] + ".");
    if (n > shown)
        lines.add ("And " + juce::String (n - shown) + " more.");
    return lines.joinIntoString ("\n");
}
} // namespace browsernotices
