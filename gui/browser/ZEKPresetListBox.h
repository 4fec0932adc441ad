#pragma once

// The preset list of the browser page and the preset pop-up: one row per
// preset of the library's filtered list, with a favourite star. It follows
// the library: a rebuilt list (code 1) re-reads the rows, and codes 1 and 2
// move the selection to the current preset. Its owner registers it with the
// library and removes it before deleting the model. A click in it that could
// not do its work (a star not saved, a preset not loaded, a file gone) is
// said in it.

#include "presets/PresetManagerListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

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
    ~ZEKPresetListBox() override;

    void presetManagerChanged (int code, int argument) override;
    void resized() override;

    // Selects the current preset's row, or clears the selection when it is not listed.
    void selectCurrentPreset();

    // A message in a box over the bottom rows, until the next press anywhere
    // in the list (a press on the box only closes it); one shown while a
    // press is handled stays after that press. It takes no keyboard focus.
    void showNotice (const juce::String& text);
    void hideNotice();
    bool isNoticeShowing() const noexcept;
    juce::String getNoticeText() const;
    juce::Rectangle<int> getNoticeBounds() const;

private:
    class Notice;
    struct PressWatcher : juce::MouseListener
    {
        explicit PressWatcher (ZEKPresetListBox& o) : owner (o) {}
        void mouseDown (const juce::MouseEvent& e) override;
        ZEKPresetListBox& owner;
    };

    void placeNotice();

    ZEKPresetManagerInterface* library = nullptr;
    std::unique_ptr<Notice> notice;
    PressWatcher pressWatcher { *this };
    // The press during which the notice appeared (its mouse-down time).
    juce::Time noticePress;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKPresetListBox)
};
