#include "gui/framework/OrvaneLogoButton.h"

#include "BinaryData.h"

OrvaneLogoButton::OrvaneLogoButton (const juce::String& name)
    : OrvaneLogoButton (name, BinaryData::logo_svg, (size_t) BinaryData::logo_svgSize)
{
}

OrvaneLogoButton::OrvaneLogoButton (const juce::String& name, const void* svgData, size_t svgSize)
    : juce::Button (name)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    logo = juce::Drawable::createFromImageData (svgData, svgSize);
    if (logo == nullptr)
        return;
    // The drawable's bounds are those of its paths; the mark's box is the one
    // its document declares, so blank rows above and below count too.
    naturalBounds = logo->getDrawableBounds();
    if (auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (svgData), (int) svgSize)))
    {
        const float w = (float) xml->getDoubleAttribute ("width");
        const float h = (float) xml->getDoubleAttribute ("height");
        if (w > 0.0f && h > 0.0f)
            naturalBounds = { 0.0f, 0.0f, w, h };
    }
}

void OrvaneLogoButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (logo == nullptr)
        return;
    const juce::RectanglePlacement placement (juce::RectanglePlacement::xLeft | juce::RectanglePlacement::onlyIncreaseInSize);
    logo->draw (g, 1.0f, placement.getTransformToFit (naturalBounds, getLocalBounds().toFloat()));
}
