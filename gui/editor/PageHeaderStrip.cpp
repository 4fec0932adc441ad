/*
 * Builds the titled pill from a title button and an optional power toggle, both reporting to the
 * strip as their listener, so every click goes through buttonClicked. That method repaints the
 * pill and forwards a message to the strip's action listeners. The title button reads its fade
 * from the strip at paint time, so setTitleAlpha only has to repaint it. The pill brightens while
 * either button is hovered or pressed, but only on strips built with the switch.
 */
#include "gui/editor/PageHeaderStrip.h"

#include "gui/framework/ZEKFontManager.h"
#include "gui/framework/ZEKPalette.h"

class PageHeaderStrip::TitleButton : public juce::Button
{
public:
    explicit TitleButton (PageHeaderStrip& stripToShow) : juce::Button ("Name"), strip (stripToShow)
    {
        ZEKComponent::refuseKeyboardFocus (*this);
    }

    void paintButton (juce::Graphics& g, bool over, bool) override
    {
        const float alpha = strip.getTitleAlpha();
        // Opacity runs from 0.2 (alpha 0) to 0.8 (alpha 1), plus 0.2 while hovered; for example,
        // alpha 1 under the mouse gives 0.4 + 0.6 = 1.0.
        g.setColour (juce::Colour (0xFFFFFFFF).withAlpha ((over ? 0.4f : 0.2f) + 0.6f * alpha));
        g.setFont (getDefaultFontManager().getHeaderFont());
        // Trimming 2 px off the bottom lifts the text; with a one-line limit, a long title is
        // squeezed or cut rather than wrapped.
        g.drawFittedText (getButtonText(), getLocalBounds().withTrimmedBottom (2), juce::Justification::centred, 1);
    }

private:
    PageHeaderStrip& strip;
};

class PageHeaderStrip::PowerButton : public juce::Button
{
public:
    PowerButton() : juce::Button ("OnOff")
    {
        // The toggle flips its own state before listeners run, so buttonClicked reads the new
        // state.
        setClickingTogglesState (true);
        ZEKComponent::refuseKeyboardFocus (*this);
    }

    void paintButton (juce::Graphics& g, bool over, bool) override
    {
        const bool on = getToggleState();
        g.setColour (juce::Colour (on ? (over ? 0xFFDCDCDCu : 0xE6D2D2D2u) : (over ? 0xFF787878u : 0x996E6E6Eu)));

        const float x = (float) getWidth() * 0.5f;
        juce::Path ring;
        ring.startNewSubPath (x + 2.7381885f, 10.084126f);
        ring.addCentredArc (x, 13.0f, 4.0f, 4.0f, 0.0f, 7.0371675f, 11.812388f);
        ring.addCentredArc (x, 13.0f, 3.6f, 3.6f, 0.0f, 11.812388f, 7.0371675f);
        ring.closeSubPath();
        g.fillPath (ring);
        // The same path is reused, so the stroke outlines the ring as well as drawing the new
        // vertical stem.
        ring.startNewSubPath (x, 12.0f);
        ring.lineTo (x, 7.0f);
        g.strokePath (ring, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

        juce::Path divider;
        // The divider lies on the right edge, so half of its 2 px stroke falls outside the button
        // and is clipped.
        divider.startNewSubPath ((float) getWidth(), 4.0f);
        divider.lineTo ((float) getWidth(), (float) getHeight() - 4.0f);
        g.setColour (juce::Colours::black.brighter (0.05f));
        g.strokePath (divider, juce::PathStrokeType (2.0f));
    }
};

PageHeaderStrip::PageHeaderStrip (const juce::String& titleText, bool hasEnableButton)
    : title (titleText)
{
    ZEKComponent::refuseKeyboardFocus (*this);
    titleButton = std::make_unique<TitleButton> (*this);
    titleButton->setButtonText (title);
    titleButton->addListener (this);
    addAndMakeVisible (*titleButton);

    // Without a switch, enableButton stays null; every later use checks for that.
    if (hasEnableButton)
    {
        enableButton = std::make_unique<PowerButton>();
        enableButton->addListener (this);
        addAndMakeVisible (*enableButton);
    }

    setSize (width, height);
}

PageHeaderStrip::~PageHeaderStrip()
{
    // Listeners are removed before the unique_ptr members destroy the buttons.
    titleButton->removeListener (this);
    if (enableButton != nullptr)
        enableButton->removeListener (this);
}

void PageHeaderStrip::setEnableButtonState (bool on)
{
    // With no notification, buttonClicked does not run, so the title fade is unchanged and no
    // message is sent.
    if (enableButton != nullptr)
        enableButton->setToggleState (on, juce::dontSendNotification);
    repaint();
}

bool PageHeaderStrip::getEnableButtonState() const
{
    return enableButton != nullptr && enableButton->getToggleState();
}

void PageHeaderStrip::setTitleAlpha (float alpha)
{
    titleAlpha = alpha;
    titleButton->repaint();
}

void PageHeaderStrip::buttonClicked (juce::Button* button)
{
    juce::String message;
    if (button == enableButton.get())
    {
        const bool on = enableButton->getToggleState();
        setTitleAlpha (on ? 1.0f : 0.0f);
        message = on ? "buttonOn" : "buttonOff";
    }
    repaint();
    // The message is sent even when empty, so listeners receive title clicks as an empty string.
    sendActionMessage (message);
}

void PageHeaderStrip::resized()
{
    // The title always sits right of the 28 px switch area, even when the strip has no switch.
    titleButton->setBounds (28, 1, 136, 25);
    if (enableButton != nullptr)
        enableButton->setBounds (0, 2, 28, 25);
}

void PageHeaderStrip::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    g.setColour (juce::Colours::black);
    // Rounded black pill from y 5, with a corner radius of half its height; for example, height 25
    // gives 19 px tall with radius 9.
    g.fillRoundedRectangle (0.0f, 5.0f, (float) w, (float) (h - 6), (float) ((h - 6) / 2));

    bool lit = false;
    if (enableButton != nullptr)
        lit = titleButton->getState() != juce::Button::buttonNormal
           || enableButton->getState() != juce::Button::buttonNormal;
    g.setColour (lit ? juce::Colour (0xFF505050) : ZEKPalette::colour (26));
    // The inner fill is inset 1 px, leaving a black border; height 25 gives 17 px with radius 8.
    g.fillRoundedRectangle (1.0f, 6.0f, (float) (w - 2), (float) (h - 8), (float) ((h - 8) / 2));
}
