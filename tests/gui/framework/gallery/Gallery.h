#pragma once

// The look-and-feel gallery: fixed-state samples of the JUCE widgets the
// framework look draws, in a toolkit-drawn window so its title-bar buttons
// show. Used by the golden tests and by the small gallery program that lets a
// developer look at them. Test-only; never installed.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace gallery
{
// The samples, laid out in a fixed 520 x 300 area.
class GalleryContent : public juce::Component
{
public:
    GalleryContent();
    ~GalleryContent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int width = 520;
    static constexpr int height = 300;

private:
    struct Samples;
    std::unique_ptr<Samples> samples;
};

// The gallery window: title "Look-and-feel gallery", toolkit title bar, not
// resizable, content GalleryContent. Closing it calls onClose.
class GalleryWindow : public juce::DocumentWindow
{
public:
    GalleryWindow();
    void closeButtonPressed() override;

    std::function<void()> onClose;

    static constexpr const char* title = "Look-and-feel gallery";
};

// The menu every popup golden shows: plain, ticked, inactive items, a
// separator, a sub-menu and a shortcut text.
juce::PopupMenu makeSampleMenu();

// An alert with the message and one button, sized as JUCE lays it out.
std::unique_ptr<juce::AlertWindow> makeSampleAlert (juce::MessageBoxIconType icon);
} // namespace gallery
