#pragma once

// The word mark at the left of the toolbar, drawn left-aligned and never
// below its natural size.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class OrvaneLogoButton : public juce::Button
{
public:
    explicit OrvaneLogoButton (const juce::String& name);
    // From other SVG data; data that does not parse leaves the button blank.
    OrvaneLogoButton (const juce::String& name, const void* svgData, size_t svgSize);

    void paintButton (juce::Graphics& g, bool over, bool down) override;
    void resized() override {}

    std::unique_ptr<juce::Drawable> logo;  // null when the data did not parse
    // The mark's own size from its width and height, which the drawing keeps at least.
    juce::Rectangle<float> naturalBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneLogoButton)
};
