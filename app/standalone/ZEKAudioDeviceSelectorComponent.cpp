#include "app/standalone/ZEKAudioDeviceSelectorComponent.h"

#include "app/standalone/AudioOutputFallback.h"

namespace
{
constexpr int noticeMargin = 20;
constexpr int noticeGap = 8;

juce::GlyphArrangement wrapped (const juce::String& text, const juce::Font& font, int width)
{
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText (font, text, 0.0f, font.getAscent(), (float) width, juce::Justification::left);
    return glyphs;
}
} // namespace

int ZEKAudioDeviceSelectorComponent::Notice::heightFor (int width) const
{
    if (text.isEmpty())
        return 0;
    return (int) std::ceil (wrapped (text, font, width).getBoundingBox (0, -1, true).getBottom() + font.getDescent());
}

void ZEKAudioDeviceSelectorComponent::Notice::paint (juce::Graphics& g)
{
    g.setColour (colour);
    wrapped (text, font, getWidth()).draw (g);
}

ZEKAudioDeviceSelectorComponent::ZEKAudioDeviceSelectorComponent (juce::AudioDeviceManager& manager,
                                                                  int numInputChannels, int numOutputChannels)
    : juce::AudioDeviceSelectorComponent (manager,
                                          numInputChannels, numInputChannels,
                                          numOutputChannels, numOutputChannels,
                                          true,     // MIDI inputs
                                          false,    // no MIDI output
                                          false,    // channels one by one
                                          false),   // nothing behind an "advanced" button
      numInputs (numInputChannels),
      numOutputs (numOutputChannels)
{
    setOpaque (true);

    missingOutput.setName ("missing output");
    missingOutput.setInterceptsMouseClicks (false, false);
    addChildComponent (missingOutput);

    manager.addChangeListener (&deviceWatch);
    setSize (defaultWidth, defaultHeight);
    updateMissingOutputNotice();
}

ZEKAudioDeviceSelectorComponent::~ZEKAudioDeviceSelectorComponent()
{
    deviceManager.removeChangeListener (&deviceWatch);
}

void ZEKAudioDeviceSelectorComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void ZEKAudioDeviceSelectorComponent::resized()
{
    // The base lays out the rows and then sets its height to theirs, which
    // comes back here; the fixed height is put back afterwards.
    if (layingOut)
        return;

    const juce::ScopedValueSetter<bool> guard (layingOut, true);
    juce::AudioDeviceSelectorComponent::resized();
    setSize (getWidth(), defaultHeight);
    placeMissingOutputNotice();
}

void ZEKAudioDeviceSelectorComponent::updateMissingOutputNotice()
{
    juce::String text;
    if (auto* type = deviceManager.getCurrentDeviceTypeObject())
        if (deviceManager.getCurrentAudioDeviceType() == type->getTypeName())
            text = audiooutputfallback::describeMissingOutput (*type);

    if (text != missingOutput.text || text.isNotEmpty() != missingOutput.isVisible())
    {
        missingOutput.text = text;
        missingOutput.setVisible (text.isNotEmpty());
        resized();
        missingOutput.repaint();
    }
}

void ZEKAudioDeviceSelectorComponent::placeMissingOutputNotice()
{
    if (! missingOutput.isVisible())
        return;

    // Under the device rows (the type box and the device panel), above the
    // MIDI inputs, which move down to make room.
    auto* midiList = getMidiInputSelectorListBox();
    int bottom = 0;
    for (auto* child : getChildren())
    {
        if (child == &missingOutput || child == midiList || ! child->isVisible())
            continue;
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getAttachedComponent() == midiList)
            continue;
        bottom = juce::jmax (bottom, child->getBottom());
    }

    const int width = getWidth() - 2 * noticeMargin;
    missingOutput.setBounds (noticeMargin, bottom + noticeGap, width, missingOutput.heightFor (width));
    if (midiList != nullptr && midiList->getY() < missingOutput.getBottom() + noticeGap)
        midiList->setTopLeftPosition (midiList->getX(), missingOutput.getBottom() + noticeGap);
}
