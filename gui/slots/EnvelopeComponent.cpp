/*
 * Draws an ADSR envelope editor whose four draggable handles drive host parameters, and overlays
 * dots that show where each playing voice is on the curve. Parameter values arrive through
 * parameterChanged and the set* methods, which update the normalised fields and call layoutHandles
 * to recompute the handle positions that painting, hit testing and dot placement all read. A drag
 * runs mouseDown (begin gesture) → mouseDrag (local update plus an async write) → mouseUp (flush,
 * then end gesture), with dragHandle set from press to release. The value bubble, the voice dots
 * and the MIDI-learn overlays are owned here and deleted on close or destruction.
 */
#include "gui/slots/EnvelopeComponent.h"

#include "dsp/AdsrEnvelope.h"
#include "engine/MidiMessageProcessorInterface.h"
#include "engine/PublishedValue.h"
#include "engine/ZEKSynthesizerInterface.h"
#include "framework/ParameterInfo.h"
#include "framework/ParameterManagerBaseInterface.h"
#include "framework/ZEKGUIConnectionListener.h"
#include "framework/ZEKGUIConnectionManager.h"
#include "gui/framework/AlphaByte.h"
#include "gui/framework/MidiLearnToggleButton.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/framework/ZEKFontManager.h"
#include "gui/framework/ZEKPalette.h"
#include "gui/framework/ZEKPopupDisplayComponent.h"

#include <cmath>

namespace
{
// Moves each colour channel halfway to 255 and keeps alpha, so a red of 100 becomes 255 − 155 ×
// 0.5 = 177.5, truncated to 177.
juce::Colour halfwayToWhite (juce::Colour c)
{
    auto lift = [] (juce::uint8 v) { return (juce::uint8) (int) (255.0 - (255.0 - v) * 0.5); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}

// Labels for handles 0..3, used both on the painted handles and on the MIDI-learn overlays.
const char* const handleLetters[4] = { "A", "D", "S", "R" };
} // namespace

EnvelopeNoteFeedback::EnvelopeNoteFeedback (juce::Colour colour) : dotColour (colour)
{
    // The dot ignores clicks so a press on it still reaches the envelope underneath.
    setInterceptsMouseClicks (false, false);
}

void EnvelopeNoteFeedback::paint (juce::Graphics& g)
{
    g.setColour (dotColour);
    g.fillEllipse (getLocalBounds().toFloat());
}

EnvelopeComponent::EnvelopeComponent (ZEKEditorInterface* e, int a, int d, int s, int r, int sn, juce::Colour colour,
                                      int channelToUse)
    : editor (e), attackIndex (a), decayIndex (d), sustainIndex (s), releaseIndex (r), snapIndex (sn),
      moduleColour (colour), channel (channelToUse)
{
    refuseKeyboardFocus (*this);
    if (editor != nullptr)
        synthesizer = editor->getBridgedSynthesizer();
    font = getDefaultFontManager().getMidiLearnFont();
    // Fixed size: the layout fields and the overlay positions assume this area.
    setSize (302, 78);
    layoutHandles();

    if (editor != nullptr)
    {
        // The snap index is listened to as well, because it shapes the curve even though it has no
        // handle.
        for (int index : { attackIndex, decayIndex, sustainIndex, releaseIndex, snapIndex })
            editor->addParameterListener (index, this);
        if (auto* parameters = editor->getParameterManager())
        {
            // The infos stay null when there is no parameter manager; infoOf then returns null,
            // and the bubble, OSC name and MIDI-learn code skip that handle.
            attackInfo = parameters->getParameterInfo (attackIndex);
            decayInfo = parameters->getParameterInfo (decayIndex);
            sustainInfo = parameters->getParameterInfo (sustainIndex);
            releaseInfo = parameters->getParameterInfo (releaseIndex);
            snapInfo = parameters->getParameterInfo (snapIndex);
        }
    }

    const auto dotColour = halfwayToWhite (moduleColour);
    for (auto& dot : voiceDots)
    {
        // One hidden child dot per possible voice; updateVoiceDots shows only those with a live
        // level.
        dot = new EnvelopeNoteFeedback (dotColour);
        dot->setVisible (false);
        addChildComponent (dot);
    }
}

EnvelopeComponent::~EnvelopeComponent()
{
    // Drops a queued handleAsyncUpdate so it cannot write a parameter after this object is gone.
    cancelPendingUpdate();
    if (editor != nullptr)
        for (int index : { attackIndex, decayIndex, sustainIndex, releaseIndex, snapIndex })
            editor->removeParameterListener (index, this);
    closeValuePopup();
    // Deletes the voice dots and any MIDI-learn overlays still open, since both were added as
    // children.
    deleteAllChildren();
}

void EnvelopeComponent::layoutHandles() noexcept
{
    // Attack and decay positions are cumulative: decay is measured from attackX. Only the sustain
    // end is fixed, at three stage widths. With attack 0.5, the attack handle sits half a stage
    // width right of originX.
    attackX = (float) originX + attack * (float) stageWidth;
    decayX = attackX + decay * (float) stageWidth;
    sustainY = (float) originY + (float) curveHeight * (1.0f - sustain);
    sustainEndX = (float) (originX + 3 * stageWidth);
    releaseX = sustainEndX + release * (float) stageWidth;
}

int EnvelopeComponent::indexOf (int handle) const noexcept
{
    // Maps handle 0..3 to its parameter index; any other value gives -1.
    switch (handle)
    {
        case 0:  return attackIndex;
        case 1:  return decayIndex;
        case 2:  return sustainIndex;
        case 3:  return releaseIndex;
        default: return -1;
    }
}

const ParameterInfo* EnvelopeComponent::infoOf (int handle) const noexcept
{
    switch (handle)
    {
        case 0:  return attackInfo;
        case 1:  return decayInfo;
        case 2:  return sustainInfo;
        case 3:  return releaseInfo;
        default: return nullptr;
    }
}

float EnvelopeComponent::valueOf (int handle) const noexcept
{
    // Any handle outside 0..2, including -1, falls through to release.
    switch (handle)
    {
        case 0:  return attack;
        case 1:  return decay;
        case 2:  return sustain;
        default: return release;
    }
}

juce::String EnvelopeComponent::valueText (const ParameterInfo& info, double plain)
{
    // Three decimals plus the unit, so 0.25 with unit "s" reads "0.250 s".
    return juce::String (plain, 3) + " " + info.unitLabel;
}

float EnvelopeComponent::attackLevel (float t, float c) noexcept
{
    // Blends a straight rise t with the cubic ease-out 1 − (1 − t)³ by the snap amount c. At t =
    // 0.5, c = 0 gives 0.5 and c = 1 gives 0.875; both ends stay at 0 and 1.
    const float u = 1.0f - t;
    return (1.0f - c) * t + c * (1.0f - u * u * u);
}

float EnvelopeComponent::decayLevel (float t, float c, float s) noexcept
{
    // The same blend mirrored, scaled to fall from 1 at t = 0 to the sustain level s at t = 1.
    const float u = 1.0f - t;
    return ((1.0f - c) * u + c * u * u * u) * (1.0f - s) + s;
}

float EnvelopeComponent::releaseLevel (float t, float c, float s) noexcept
{
    // Falls from s at t = 0 to 0 at t = 1.
    const float u = 1.0f - t;
    return ((1.0f - c) * u + c * u * u * u) * s;
}

int EnvelopeComponent::handleAt (int mx, int my) const noexcept
{
    // Each handle hits within a square of ±2 × handleRadius around its centre.
    const float t = 2.0f * handleRadius;
    const float x = (float) mx, y = (float) my;
    auto within = [t] (float v, float centre) { return centre - t <= v && v <= centre + t; };
    int hit = -1;
    // Later tests overwrite earlier ones, so where boxes overlap the higher handle wins (release
    // over sustain over decay over attack).
    if (within (x, attackX) && within (y, (float) originY))
        hit = 0;
    if (within (x, decayX) && within (y, sustainY))
        hit = 1;
    if (within (x, sustainEndX) && within (y, sustainY))
        hit = 2;
    if (within (x, releaseX) && within (y, (float) (originY + curveHeight)))
        hit = 3;
    return hit;
}

float EnvelopeComponent::dragValue (int handle, int mx, int my) const noexcept
{
    const float x = (float) mx, y = (float) my, w = (float) stageWidth;
    // Maps the distance past `from` onto 0..1 across one stage width, clamping outside it. x half
    // a width past `from` gives 0.5.
    auto span = [w] (float v, float from) { return v < from ? 0.0f : (v > from + w ? 1.0f : (v - from) / w); };
    float v = 0.0f;
    switch (handle)
    {
        case 0: v = span (x, (float) originX); break;
        case 1: v = span (x, attackX); break;
        case 2:
            // Sustain follows y instead: the top edge is 1 and the bottom edge is 0.
            v = y < (float) originY ? 1.0f
                : (y > (float) (originY + curveHeight) ? 0.0f : 1.0f - (y - (float) originY) / (float) curveHeight);
            break;
        case 3: v = span (x, sustainEndX); break;
        default: return 0.0f;
    }
    // Rounds to the nearest multiple of valueQuantum before clamping, so dragged values land on
    // that grid.
    v = std::floor (v / valueQuantum + 0.5f) * valueQuantum;
    return juce::jlimit (0.0f, 1.0f, v);
}

void EnvelopeComponent::mouseDown (const juce::MouseEvent& e)
{
    // Every amount pop-up closes on a press here, bubble or not.
    if (editor != nullptr)
        if (auto* connections = editor->getConnectionManager())
            for (auto* target : connections->connectionListeners)
                target->hideAmountPopup();

    // Any previous bubble is deleted first, so at most one exists. It lives in popupParent when
    // one is set, otherwise on the desktop.
    if (showValuePopup)
    {
        closeValuePopup();
        valuePopup = new ZEKPopupDisplayComponent (this);
        if (popupParent != nullptr)
            popupParent->addChildComponent (valuePopup);
        else
            valuePopup->addToDesktop (0);
        valuePopup->setVisible (true);
    }

    // A press that misses every handle returns here; the bubble opened above stays until mouseUp
    // closes it.
    const int hit = handleAt (e.x, e.y);
    if (hit < 0)
        return;
    dragHandle = hit;
    const auto index = indexOf (hit);
    if (editor == nullptr)
        return;
    if (auto* info = infoOf (hit))
    {
        editor->sendOscControlName (info->identifier);
        if (valuePopup != nullptr)
            refreshBubble (hit, editor->getParameterValue (index));
    }
    // Paired with endParameterGesture in mouseUp, which uses the same handle's index.
    editor->beginParameterGesture (index);
}

void EnvelopeComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (dragHandle < 0)
        return;
    // The local field is updated at once so the drawing follows the mouse. The host write is
    // deferred to handleAsyncUpdate, so several drag events between message-loop passes produce
    // one setParameter.
    const float v = dragValue (dragHandle, e.x, e.y);
    switch (dragHandle)
    {
        case 0: attack = v; break;
        case 1: decay = v; break;
        case 2: sustain = v; break;
        default: release = v; break;
    }
    layoutHandles();
    triggerAsyncUpdate();
}

void EnvelopeComponent::mouseUp (const juce::MouseEvent&)
{
    // The last drag step is written before the gesture closes.
    handleUpdateNowIfNeeded();
    const int handle = dragHandle;
    // dragHandle is cleared before the gesture ends, so parameterChanged callbacks from then on
    // repaint and no longer count as a drag.
    dragHandle = -1;
    if (handle >= 0 && editor != nullptr)
        editor->endParameterGesture (indexOf (handle));
    closeValuePopup();
}

void EnvelopeComponent::handleAsyncUpdate()
{
    // Without a drag this only repaints.
    if (dragHandle >= 0 && editor != nullptr)
        editor->setParameter (indexOf (dragHandle), valueOf (dragHandle));
    repaint();
}

void EnvelopeComponent::closeValuePopup()
{
    // Deleting a null pointer is harmless, so this is safe to call with no bubble open.
    delete valuePopup;
    valuePopup = nullptr;
}

void EnvelopeComponent::refreshBubble (int handle, double plain)
{
    auto* info = infoOf (handle);
    if (valuePopup == nullptr || info == nullptr)
        return;
    valuePopup->nameText = info->displayName;
    const auto text = valueText (*info, plain);
    // The text is replaced only when it changed, but the bubble is repositioned and repainted
    // every time.
    if (text != valuePopup->valueText)
    {
        valuePopup->valueText = text;
        valuePopup->repaint();
    }
    valuePopup->setPosition (this, ZEKPopupDisplayComponent::distance, ZEKPopupDisplayComponent::arrowLength);
    valuePopup->repaint();
}

void EnvelopeComponent::setAttack (float normalised, float plain)
{
    attack = normalised;
    layoutHandles();
    refreshBubble (0, plain);
}

void EnvelopeComponent::setDecay (float normalised, float plain)
{
    decay = normalised;
    layoutHandles();
    refreshBubble (1, plain);
}

void EnvelopeComponent::setSustain (float normalised, float plain)
{
    sustain = normalised;
    layoutHandles();
    // Unlike the other handles, the sustain bubble is refreshed only while that handle is being
    // dragged.
    if (dragHandle == 2)
        refreshBubble (2, plain);
}

void EnvelopeComponent::setRelease (float normalised, float plain)
{
    release = normalised;
    layoutHandles();
    refreshBubble (3, plain);
}

void EnvelopeComponent::refreshParameters()
{
    if (editor == nullptr)
        return;
    // Rereads all five normalised values from the editor; snap is stored directly because it has
    // no handle.
    setAttack (editor->getParameter (attackIndex), 0.0f);
    setDecay (editor->getParameter (decayIndex), 0.0f);
    setSustain (editor->getParameter (sustainIndex), 0.0f);
    setRelease (editor->getParameter (releaseIndex), 0.0f);
    snap = editor->getParameter (snapIndex);
}

void EnvelopeComponent::parameterChanged (int index, float normalised, float plain)
{
    if (index == attackIndex)
        setAttack (normalised, plain);
    else if (index == decayIndex)
        setDecay (normalised, plain);
    else if (index == sustainIndex)
        setSustain (normalised, plain);
    else if (index == releaseIndex)
        setRelease (normalised, plain);
    else if (index == snapIndex)
        snap = normalised;
    else
        return;
    // During a drag, handleAsyncUpdate already repaints, so a repaint is skipped here. Unknown
    // indices returned above without any repaint.
    if (dragHandle == -1)
        repaint();
}

juce::Path EnvelopeComponent::buildCurve() const
{
    const float c = snap;
    const float oy = (float) originY, h = (float) curveHeight;
    juce::Path path;
    // Starts at the bottom-left and ends at the release handle on the bottom edge, so fillPath
    // closes the shape along the baseline.
    path.startNewSubPath ((float) originX, oy + h);
    // Samples each curved stage in steps of 0.01. Comparing as float keeps the last step near 1
    // despite rounding in the double counter.
    for (double t = 0.0; (float) t <= 1.0f; t += 0.01)
    {
        const float tf = (float) t;
        path.lineTo ((float) originX + (attackX - (float) originX) * tf, oy + h * (1.0f - attackLevel (tf, c)));
    }
    for (double t = 0.0; (float) t <= 1.0f; t += 0.01)
    {
        const float tf = (float) t;
        path.lineTo (attackX + (decayX - attackX) * tf, oy + h * (1.0f - decayLevel (tf, c, sustain)));
    }
    // The sustain plateau is a single straight segment from the decay handle to sustainEndX.
    path.lineTo (sustainEndX, sustainY);
    for (double t = 0.0; (float) t <= 1.0f; t += 0.01)
    {
        const float tf = (float) t;
        path.lineTo (sustainEndX + (releaseX - sustainEndX) * tf, oy + h * (1.0f - releaseLevel (tf, c, sustain)));
    }
    return path;
}

void EnvelopeComponent::paint (juce::Graphics& g)
{
    g.setColour (ZEKPalette::colour (ZEKPalette::displayBackground));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);

    const auto curve = buildCurve().createPathWithRoundedCorners (4.0f);
    if (moduleEnabled)
        g.setColour (moduleColour.withAlpha (alphaByte (0.25f + 0.25f * moduleAlpha)));
    else
        g.setColour (ZEKPalette::colour (ZEKPalette::inactiveFill));
    g.fillPath (curve);

    const int s = (int) (2 * handleRadius * 1.2);
    juce::Colour handleColour = ZEKPalette::colour (ZEKPalette::inactiveOutline);
    if (moduleEnabled)
    {
        // k is 1 at full moduleAlpha and 1/1.5 ≈ 0.67 at zero, so fainter modules get darker
        // handles.
        const float k = 1.0f / ((1.0f - moduleAlpha) * 0.5f + 1.0f);
        handleColour = juce::Colour ((juce::uint8) (moduleColour.getRed() * k), (juce::uint8) (moduleColour.getGreen() * k),
                                     (juce::uint8) (moduleColour.getBlue() * k), moduleColour.getAlpha());
    }
    // Each square starts 5 px left of and above its handle centre. The release square is instead
    // placed 10 px above the bottom edge, so it stays inside the display.
    const juce::Point<float> corners[4] = { { attackX - 5.0f, (float) originY - 5.0f },
                                            { decayX - 5.0f, sustainY - 5.0f },
                                            { sustainEndX - 5.0f, sustainY - 5.0f },
                                            { releaseX - 5.0f, (float) (originY + curveHeight - 10) } };
    g.setColour (handleColour);
    for (auto& p : corners)
        g.fillRoundedRectangle (p.x, p.y, (float) s, (float) s, 2.0f);

    g.setColour (juce::Colours::black);
    g.setFont (font.withHeight (9.0f));
    for (int i = 0; i < 4; ++i)
        g.drawText (handleLetters[i], juce::Rectangle<int> ((int) corners[i].x, (int) (corners[i].y + 1.0f), 12, 12),
                    juce::Justification::centred, false);
}

void EnvelopeComponent::updateVoiceDots()
{
    if (synthesizer == nullptr)
        return;
    // Dots beyond the synthesizer's polyphony, or beyond maxVoiceDots, are hidden.
    const int voices = juce::jmin (synthesizer->getPolyphony(), maxVoiceDots);
    for (int i = 0; i < maxVoiceDots; ++i)
    {
        auto* dot = voiceDots[(size_t) i];
        if (i >= voices)
        {
            dot->setVisible (false);
            continue;
        }
        const int envelope = channel + 1;
        const float stage = synthesizer->getPublishedValue (PublishedValue::noteEnvelopeStage (i, envelope),
                                                            PublishedValue::noteVoice);
        const float level = synthesizer->getPublishedValue (PublishedValue::noteEnvelopeLevel (i, envelope),
                                                            PublishedValue::noteVoice);
        // A voice whose values are not finite, or whose level is not in (0, 1], is treated as
        // silent and its dot is hidden.
        if (! std::isfinite (stage) || ! std::isfinite (level) || ! (level > 0.0f && level <= 1.0f))
        {
            dot->setVisible (false);
            continue;
        }
        float x = 0.0f;
        // Returns the first t in 0, 0.01, …, 1 where the condition holds, or 0 if none does; that
        // t then positions the dot along the stage.
        auto search = [] (auto reached) {
            for (int step = 0; step <= 100; ++step)
            {
                const float t = (float) step * 0.01f;
                if (reached (t))
                    return t;
            }
            return 0.0f;
        };
        const int code = (int) std::lround (stage);
        // Attack rises, so it finds the first t where the curve reaches the level. Decay and
        // release fall, so they find the first t where the curve has dropped to it. Sustain sits
        // at the decay handle.
        if (code == AdsrEnvelope::attack)
            x = (float) originX - handleRadius
                + (attackX - (float) originX) * search ([&] (float t) { return attackLevel (t, snap) >= level; });
        else if (code == AdsrEnvelope::decay)
            x = attackX - handleRadius
                + (decayX - attackX) * search ([&] (float t) { return level >= decayLevel (t, snap, sustain); });
        else if (code == AdsrEnvelope::sustain)
            x = decayX - handleRadius;
        else if (code == AdsrEnvelope::release)
            x = sustainEndX - handleRadius
                + (releaseX - sustainEndX) * search ([&] (float t) { return level >= releaseLevel (t, snap, sustain); });
        // The height follows the level directly: level 1 is at the top edge and smaller levels lie
        // proportionally lower.
        const float y = (float) originY - handleRadius + (1.0f - level) * (float) curveHeight;
        dot->setBounds ((int) x, (int) y, 10, 10);
        dot->setVisible (true);
    }
}

void EnvelopeComponent::hideVoiceDots()
{
    for (auto* dot : voiceDots)
        dot->setVisible (false);
}

void EnvelopeComponent::midiLearnModeChanged (bool on)
{
    for (int j = 0; j < 4; ++j)
    {
        auto* info = infoOf (j);
        // Handles without info, or whose parameter is not host-visible, get no overlay.
        if (info == nullptr || info->hostVisible == 0)
            continue;
        // The null check stops a repeated "on" from stacking a second overlay for the same handle.
        if (on && midiLearnOverlays[(size_t) j] == nullptr)
        {
            auto* overlay = new MidiLearnToggleButton (editor, indexOf (j), midiCCs[(size_t) j], handleLetters[j]);
            overlay->setBounds (10 + 70 * j, 15, 50, 50);
            addAndMakeVisible (overlay);
            midiLearnOverlays[(size_t) j] = overlay;
            midiLearnShown[(size_t) j] = true;
        }
        else if (! on)
        {
            // When learn mode turns off, the overlay is removed and deleted, and the handle is
            // marked as not shown.
            delete midiLearnOverlays[(size_t) j];
            midiLearnOverlays[(size_t) j] = nullptr;
            midiLearnShown[(size_t) j] = false;
        }
    }
}

void EnvelopeComponent::midiCcAssigned (int index, int controller, bool repaintNow)
{
    // Stores the controller for the handle bound to this index, so an overlay opened later starts
    // with it.
    for (int j = 0; j < 4; ++j)
        if (indexOf (j) == index)
        {
            midiCCs[(size_t) j] = controller;
            if (auto* overlay = midiLearnOverlays[(size_t) j])
                overlay->setCC (controller, repaintNow);
        }
}

void EnvelopeComponent::midiCcRemoved (int index, int, bool repaintNow)
{
    // -1 marks "no controller", the same value refreshMidiCcAssignments uses.
    midiCcAssigned (index, -1, repaintNow);
}

void EnvelopeComponent::refreshMidiCcAssignments()
{
    auto* midi = editor != nullptr ? editor->getMidiMessageProcessor() : nullptr;
    if (midi == nullptr)
        return;
    for (int j = 0; j < 4; ++j)
    {
        int controller = -1;
        // A nonzero result is taken to mean no mapping, and it is stored as -1. Only the four
        // handles are queried; snap has no overlay.
        if (midi->getCCForParam (indexOf (j), &controller) != 0)
            controller = -1;
        midiCCs[(size_t) j] = controller;
        if (auto* overlay = midiLearnOverlays[(size_t) j])
            overlay->setCC (controller, true);
    }
}
