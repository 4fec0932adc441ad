/*
 * Draws a wavetable oscillator's two chosen tables as one crossfaded curve, with a name button for
 * each table and a fader for the mix. Three parameters feed it: positionFor maps each table
 * parameter to a list position and takeOver stores that entry, while the fader value sets the mix
 * weight used in paint. A name button opens a WaveformSelector over the main panel and runs it
 * modally. The selector's change messages come back to changeListenerCallback, which takes the
 * chosen table over and writes its parameter. closeChooser deletes the selector, whether the
 * selector itself, a new open or the destructor asks for it.
 */
#include "gui/slots/WaveformComponent.h"

#include "dsp/WavetableEntry.h"
#include "engine/OrvaneSynthesizer.h"
#include "gui/framework/ChoiceIndex.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/framework/ZEKPalette.h"
#include "gui/slots/WaveformSelector.h"

WaveformComponent::WaveformComponent (ZEKEditorInterface* ownerIn, int oscillatorIn, juce::Colour colourIn,
                                      int table1Parameter, int table2Parameter, int faderParameterIn)
    : owner (ownerIn), oscillator (oscillatorIn), colour (colourIn), faderParameter (faderParameterIn)
{
    ZEKComponent::refuseKeyboardFocus (*this);
    tableParameter[0] = table1Parameter;
    tableParameter[1] = table2Parameter;
    // bank points at the synthesizer's own list. With no owner or synthesizer it stays null,
    // numTables reports 0, and every position reads as outside the list.
    if (owner != nullptr)
        if (auto* synth = owner->getSynthesizer())
            bank = &synth->getWavetables();

    const char* names[2] = { "wave 1", "wave 2" };
    for (int t = 0; t < 2; ++t)
    {
        nameButtons[t] = std::make_unique<ZEK3DArrowButton> (names[t]);
        nameButtons[t]->setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (*nameButtons[t]);
        // Both buttons share this listener; buttonClicked tells them apart by pointer.
        nameButtons[t]->addListener (this);
    }

    fader = std::make_unique<OrvaneSlider> ("fader", owner, faderParameter, true, juce::Slider::LinearVertical, colour);
    addAndMakeVisible (*fader);
    // Seeds the mix from the slider so paint has a weight before any parameter change arrives.
    faderValue = (float) fader->getValue();

    // The destructor removes these same three registrations.
    if (owner != nullptr)
    {
        owner->addParameterListener (tableParameter[0], this);
        owner->addParameterListener (tableParameter[1], this);
        owner->addParameterListener (faderParameter, this);
    }
}

WaveformComponent::~WaveformComponent()
{
    // A chooser never outlives the display that opened it.
    closeChooser();
    if (owner != nullptr)
    {
        owner->removeParameterListener (tableParameter[0], this);
        owner->removeParameterListener (tableParameter[1], this);
        owner->removeParameterListener (faderParameter, this);
    }
    fader.reset();
    nameButtons[1].reset();
    nameButtons[0].reset();
}

int WaveformComponent::numTables() const noexcept
{
    return bank != nullptr ? bank->size() : 0;
}

juce::String WaveformComponent::wavetablesNotice() const
{
    auto* synth = owner != nullptr ? owner->getSynthesizer() : nullptr;
    return synth != nullptr ? synth->getWavetablesNotice() : juce::String();
}

const WavetableEntry* WaveformComponent::entry (int i) const noexcept
{
    // The bounds check goes through numTables, so a null bank yields null for every i.
    return i >= 0 && i < numTables() ? (*bank)[i] : nullptr;
}

juce::BigInteger* WaveformComponent::marksFor (int t) const noexcept
{
    // Mark bits per oscillator and table slot, held by the synthesizer; null when there is none.
    if (owner == nullptr)
        return nullptr;
    auto* synth = owner->getSynthesizer();
    return synth != nullptr ? synth->getWavetableMarks (oscillator, t) : nullptr;
}

int WaveformComponent::positionFor (float normalised, int entries) noexcept
{
    return choiceindex::ofTable (normalised, entries);
}

void WaveformComponent::takeOver (int t, int i)
{
    // Entries whose level 0 holds fewer than level0Size samples are refused, because paint reads
    // indices up to level0Size - 1. A position of -1 from positionFor fails entry as well, so it
    // changes nothing.
    const auto* e = entry (i);
    if (e == nullptr || e->levels[0].size() < (size_t) WavetableEntry::level0Size)
        return;
    tableIndex[t] = i;
    table[t] = e;
    // The name is set and repainted only when it differs.
    if (nameButtons[t]->getButtonText() != e->displayName)
    {
        nameButtons[t]->setButtonText (e->displayName);
        nameButtons[t]->repaint();
    }
}

void WaveformComponent::resized()
{
    // The name buttons span the top and bottom 16 px and leave 39 px at the right, where the 11 px
    // fader sits from x = w - 28.
    const int w = getWidth(), h = getHeight();
    nameButtons[0]->setBounds (0, 0, w - 39, 16);
    nameButtons[1]->setBounds (0, h - 16, w - 39, 16);
    fader->setBounds (w - 28, 2, 11, h - 6);
}

void WaveformComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setColour (ZEKPalette::colour (ZEKPalette::displayBackground));
    g.fillRoundedRectangle (1.0f, 16.0f, (float) (w - 40), (float) (h - 32), 3.0f);

    // Only the background shows until both slots hold a table, or when the display is narrower
    // than 46 px, which would leave no point to draw.
    if (table[0] == nullptr || table[1] == nullptr || w < 46)
        return;

    // When enabled, the slot colour's alpha runs from 0.7 at module alpha 0 to 1.0 at module alpha
    // 1; when disabled, a fixed grey is used.
    g.setColour (moduleEnabled ? colour.withAlpha (0.7f + 0.3f * moduleAlpha) : juce::Colour (0xFF2E2E2E));
    const int n = w - 45;
    // One point per pixel column, spread over 2048 samples: w = 245 gives n = 200 and step 10.24,
    // so the last point reads sample 2037. jlimit keeps every index below level0Size.
    const float step = 2048.0f / (float) n;
    const int mid = (int) (h * 0.5);
    // h = 120 gives mid 60 and amplitude 40, so a mixed sample of 1 is drawn at y = 20.
    const int amplitude = (h - 40) / 2;
    const float f = faderValue;
    const auto& a = table[0]->levels[0];
    const auto& b = table[1]->levels[0];
    juce::Path path;
    for (int i = 0; i < n; ++i)
    {
        const int s = juce::jlimit (0, WavetableEntry::level0Size - 1, (int) (step * (float) i));
        // f weights wave 1 and 1 - f weights wave 2: f = 1 shows only table 0, and f = 0 shows
        // only table 1.
        const float y = (float) mid - (f * a[(size_t) s] + (1.0f - f) * b[(size_t) s]) * (float) amplitude;
        if (i == 0)
            path.startNewSubPath ((float) (i + 4), y);
        else
            path.lineTo ((float) (i + 4), y);
    }
    g.strokePath (path, juce::PathStrokeType (1.5f));
}

void WaveformComponent::refreshParameters()
{
    if (owner == nullptr)
        return;
    for (int t = 0; t < 2; ++t)
        takeOver (t, positionFor (owner->getParameter (tableParameter[t]), numTables()));
    fader->refreshParameters();
    faderValue = (float) fader->getValue();
}

// A non-finite fader value falls back to 0, which draws wave 2 alone. Each call repaints,
// whichever of the three parameters changed.
void WaveformComponent::parameterChanged (int index, float normalised, float)
{
    if (index == tableParameter[0])
        takeOver (0, positionFor (normalised, numTables()));
    else if (index == tableParameter[1])
        takeOver (1, positionFor (normalised, numTables()));
    else if (index == faderParameter)
        faderValue = std::isfinite (normalised) ? normalised : 0.0f;
    repaint();
}

void WaveformComponent::setModuleAlpha (float alpha)
{
    ZEKComponent::setModuleAlpha (alpha);
    // Forwarded so that the buttons and the fader fade together with the display.
    for (auto& b : nameButtons)
        b->setModuleAlpha (alpha);
    fader->setModuleAlpha (alpha);
}

void WaveformComponent::setModuleEnabled (bool enabled)
{
    ZEKComponent::setModuleEnabled (enabled);
    for (auto& b : nameButtons)
        b->setModuleEnabled (enabled);
    fader->setModuleEnabled (enabled);
}

// Any open chooser is closed first, so at most one exists. The chooser sits just right of this
// display at y = 60 + 10 × oscillator, plus getHeight() - 16 for slot 1: oscillator 2, slot 1 and
// height 120 give 184.
WaveformSelector* WaveformComponent::openChooser (int t)
{
    closeChooser();
    auto* main = owner != nullptr ? owner->getMainComponent() : nullptr;
    if (main == nullptr)
        return nullptr;

    selector = new WaveformSelector (this, oscillator, t, colour);
    // Each choice reaches this display through changeListenerCallback.
    selector->addChangeListener (this);
    const int y = 60 + 10 * oscillator + (t == 1 ? getHeight() - 16 : 0);
    selector->setBounds (getX() + getWidth(), y, selector->width, WaveformSelector::height);
    main->addAndMakeVisible (selector);
    return selector;
}

void WaveformComponent::buttonClicked (juce::Button* button)
{
    const int t = button == nameButtons[1].get() ? 1 : 0;
    auto* chooser = openChooser (t);
    if (chooser == nullptr)
        return;
    // Modal without taking the focus: the window keeps it, so held notes sound on.
    chooser->enterModalState (false);
#if JUCE_MODAL_LOOPS_PERMITTED
    // Blocks until the chooser is no longer modal. Without modal loops, the click returns while
    // the chooser stays open and modal.
    chooser->runModalLoop();
#endif
}

void WaveformComponent::closeChooser()
{
    if (selector == nullptr)
        return;
    // The member is cleared before the pending dispatch, so any call reached from it sees no open
    // chooser and cannot close it a second time.
    std::unique_ptr<WaveformSelector> closing (selector);
    selector = nullptr;
    // A click just before the close is still applied.
    closing->dispatchPendingMessages();
    // Unhooked only after the dispatch so the pending choice still arrives; the chooser is then
    // deleted.
    closing->removeChangeListener (this);
    closing.reset();
}

void WaveformComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Only change messages from a WaveformSelector are handled.
    auto* chooser = dynamic_cast<WaveformSelector*> (source);
    if (chooser == nullptr)
        return;
    const int i = chooser->chosenIndex;
    const int t = chooser->tableSlot;
    // A valid index is taken over at once and written back to the table parameter as
    // choiceindex::tableValue (i). An invalid one, such as -1 when nothing was chosen, only
    // repaints.
    if (entry (i) != nullptr)
    {
        takeOver (t, i);
        if (owner != nullptr)
            owner->setParameter (tableParameter[t], choiceindex::tableValue (i));
    }
    repaint();
}
