#pragma once

// The three round title-bar buttons of toolkit-drawn windows. Each only draws
// itself; the window places them and handles their clicks.

#include <juce_gui_basics/juce_gui_basics.h>

class ZEKCloseWindowButton : public juce::Button
{
public:
    explicit ZEKCloseWindowButton (const juce::String& name);
    void paintButton (juce::Graphics&, bool isMouseOver, bool isDown) override;
};

class ZEKMaximiseWindowButton : public juce::Button
{
public:
    explicit ZEKMaximiseWindowButton (const juce::String& name);
    void paintButton (juce::Graphics&, bool isMouseOver, bool isDown) override;
};

class ZEKMinimiseWindowButton : public juce::Button
{
public:
    explicit ZEKMinimiseWindowButton (const juce::String& name);
    void paintButton (juce::Graphics&, bool isMouseOver, bool isDown) override;
};
