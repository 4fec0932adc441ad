/*
 * Wraps JUCE's device selector in a panel of fixed height that adds a wrapped notice under the
 * device rows when no output can be used, and a label over an empty MIDI input list. Changes from
 * the device manager reach deviceManagerChanged, which on a change of device type opens the
 * default output and keeps any failure text; updateMissingOutputNotice then chooses the text and
 * lays out again only when it changed. resized lets the base lay out its rows, restores the fixed
 * height, then places the notice and the label over them.
 */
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
    // The height of the wrapped lines' box plus one descent, rounded up to whole pixels; empty
    // text takes no height.
    return (int) std::ceil (wrapped (text, font, width).getBoundingBox (0, -1, true).getBottom() + font.getDescent());
}

void ZEKAudioDeviceSelectorComponent::Notice::paint (juce::Graphics& g)
{
    g.setColour (colour);
    wrapped (text, font, getWidth()).draw (g);
}

// Inputs and outputs are each given as both minimum and maximum, so the selector offers these
// counts and no others.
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

    // Over the list's inside, in the list's colours, so JUCE's own grey
    // words on its grey box do not show through.
    noMidiInputs.setName ("no MIDI inputs");
    noMidiInputs.setText (noMidiInputsText, juce::dontSendNotification);
    noMidiInputs.setJustificationType (juce::Justification::centred);
    noMidiInputs.setInterceptsMouseClicks (false, false);
    noMidiInputs.setWantsKeyboardFocus (false);
    addChildComponent (noMidiInputs);

    typeShown = manager.getCurrentAudioDeviceType();
    manager.addChangeListener (&deviceWatch);
    setSize (defaultWidth, defaultHeight);
    // Run once here, so a missing output already known when the panel opens shows without waiting
    // for a change.
    updateMissingOutputNotice();
}

ZEKAudioDeviceSelectorComponent::~ZEKAudioDeviceSelectorComponent()
{
    // Removed here so the manager does not call into a panel that is gone.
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

    // The guard makes the nested resized, from the base's own setSize and from the one below,
    // return at once, so the layout runs once per call.
    const juce::ScopedValueSetter<bool> guard (layingOut, true);
    juce::AudioDeviceSelectorComponent::resized();
    setSize (getWidth(), defaultHeight);
    placeMissingOutputNotice();
    placeNoMidiInputsLabel();
}

void ZEKAudioDeviceSelectorComponent::deviceManagerChanged()
{
    const auto type = deviceManager.getCurrentAudioDeviceType();
    // Only a change of type tries the default output; a change of device within the same type
    // keeps the last failure text.
    if (type != typeShown)
    {
        typeShown = type;
        defaultOutputFailure = audiooutputfallback::openDefaultOutput (deviceManager);
    }
    updateMissingOutputNotice();
}

void ZEKAudioDeviceSelectorComponent::updateMissingOutputNotice()
{
    juce::String text;
    // A type object whose name differs from the current type is not asked, so the notice never
    // describes another type.
    if (auto* type = deviceManager.getCurrentDeviceTypeObject())
        if (deviceManager.getCurrentAudioDeviceType() == type->getTypeName())
            text = audiooutputfallback::describeMissingOutput (*type);
    // The failure to open a default output shows only while no device is open and the type has
    // nothing to say.
    if (text.isEmpty() && deviceManager.getCurrentAudioDevice() == nullptr)
        text = defaultOutputFailure;

    // A change that leaves both text and visibility as they were costs no layout or repaint.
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
        // The MIDI list and its attached label are skipped, as they are what moves below the
        // notice.
        if (child == &missingOutput || child == &noMidiInputs || child == midiList || ! child->isVisible())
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

void ZEKAudioDeviceSelectorComponent::placeNoMidiInputsLabel()
{
    auto* list = getMidiInputSelectorListBox();
    auto* model = list != nullptr ? list->getModel() : nullptr;
    // Shown only over a visible list whose model has no rows; with no list or no model it stays
    // hidden.
    const bool empty = model != nullptr && model->getNumRows() == 0 && list->isVisible();
    noMidiInputs.setVisible (empty);
    if (! empty)
        return;

    // Opaque, so the list's own grey text cannot show through.
    noMidiInputs.setColour (juce::Label::backgroundColourId, list->findColour (juce::ListBox::backgroundColourId).withAlpha (1.0f));
    noMidiInputs.setColour (juce::Label::textColourId, list->findColour (juce::ListBox::textColourId));
    // Row height times 0.7, held between 12 and 15: a 20-pixel row gives 14, a 24-pixel row 15.
    noMidiInputs.setFont (juce::Font (juce::jlimit (12.0f, 15.0f, (float) list->getRowHeight() * 0.7f)));
    // Inset by the outline so the list's border stays visible around the label.
    noMidiInputs.setBounds (list->getBounds().reduced (list->getOutlineThickness()));
    noMidiInputs.toFront (false);
}
