#pragma once

// The titled pill over a group of a drawer page ("arpeggiator", "voicing",
// ...), with an optional power switch. A click on the switch sets the
// title's fade (1 on, 0 off) and sends "buttonOn" or "buttonOff" to the
// strip's action listeners; a click on the title sends an empty text. The
// slot header strip of the module area draws the same pill; this one has no
// slot behind it.

#include "gui/framework/ZEKComponent.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

class PageHeaderStrip : public juce::Component,
                        public juce::ActionBroadcaster,
                        public juce::Button::Listener
{
public:
    static constexpr int width = 165;
    static constexpr int height = 25;

    PageHeaderStrip (const juce::String& title, bool hasEnableButton);
    ~PageHeaderStrip() override;

    void setTopLeft (int x, int y) { setBounds (x, y, width, height); }

    // The switch shows the state; nothing is sent.
    void setEnableButtonState (bool on);
    bool getEnableButtonState() const;

    // The title's fade: its text is drawn at 0.2 + 0.6 x alpha opacity.
    void setTitleAlpha (float alpha);
    float getTitleAlpha() const noexcept { return titleAlpha; }

    juce::Button* getEnableButton() const noexcept { return enableButton.get(); }
    juce::Button* getTitleButton() const noexcept { return titleButton.get(); }
    const juce::String& getTitle() const noexcept { return title; }

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    class PowerButton;
    class TitleButton;

    juce::String title;
    float titleAlpha = 1.0f;
    std::unique_ptr<juce::Button> titleButton;
    std::unique_ptr<juce::Button> enableButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageHeaderStrip)
};
