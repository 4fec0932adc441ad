/*
 * Draws and edits an insert equaliser's two-band response. The band values are held normalised in
 * frequency, gain and width, turned into plain values through the parameter records, loaded into
 * two EqSection filters, and sampled once per pixel column into levels. Parameter changes arrive
 * through takeChange or readAll, which call updateFilters before repaint. resized builds the
 * per-column frequencies that the levels are sampled at. Pointer presses go through pressAt and
 * releaseDrag, which pair the host's begin and end gestures per band; subclasses supply the
 * parameter rows, the peaking choice and the learn layout.
 */
#include "gui/effects/ZEKEQBase.h"

#include "catalogue/OrvaneParameterInfo.h"
#include "dsp/MathConstants.h"
#include "engine/MidiMessageProcessorInterface.h"
#include "engine/OrvaneSynthesizer.h"
#include "framework/ParameterCurve.h"
#include "framework/ParameterManagerBaseInterface.h"
#include "framework/ZEKGUIConnectionManager.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/framework/ZEKFontManager.h"
#include "gui/framework/ZEKPalette.h"

#include <cmath>

namespace
{
using maths::pi;

// Lifts each colour channel toward 255 by the factor 1 + amount and keeps alpha: with amount 0.5,
// a channel of 0 becomes 255 - 255 / 1.5 = 85.
juce::Colour brighter (juce::Colour c, float amount) noexcept
{
    const float f = 1.0f + amount;
    auto up = [f] (juce::uint8 v) { return (juce::uint8) (255.0f - (255.0f - (float) v) / f); };
    return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
}
} // namespace

ZEKEQBase::ZEKEQBase (ZEKEditorInterface* ownerIn)
    : owner (ownerIn)
{
    ZEKComponent::refuseKeyboardFocus (*this);
    // The label font at 10 px, used for the handle numbers.
    font = getDefaultFontManager().getLabelFont().withHeight (10.0f);
    for (auto& s : sections)
        s.reset();
}

ZEKEQBase::~ZEKEQBase() = default;

int ZEKEQBase::pointCountFor (int w) noexcept
{
    if (w <= 0)
        return 0;
    // Width is divided by 12 in integers before scaling by the octave span, so a 360 px graph
    // gives 30 * 12.43 - 0.5, truncated to 372 points; columns right of the last point are not
    // plotted.
    return juce::jlimit (0, maxPoints, (int) ((double) (w / 12) * octaves - 0.5));
}

const ParameterInfo& ZEKEQBase::infoFor (int index) const
{
    // The parameter store's record is preferred; a catalogue row is built once per index and kept
    // in the mutable map, whose nodes do not move, so the returned reference stays valid.
    if (owner != nullptr)
        if (auto* store = owner->getParameterManager())
            if (auto* info = store->getParameterInfo (index))
                return *info;
    auto found = catalogueRows.find (index);
    if (found == catalogueRows.end())
    {
        ParameterInfo row;
        OrvaneParameterInfo().getParameterInfo (index, &row);
        found = catalogueRows.emplace (index, row).first;
    }
    return found->second;
}

float ZEKEQBase::plainOf (int index, float normalised) const
{
    return mapParameterCurve (infoFor (index), normalised);
}

float ZEKEQBase::normalisedOf (int index, float plain) const
{
    // The curves are monotonic: bisect the parameter's own mapping.
    const auto& info = infoFor (index);
    // The endpoints are computed first so that out-of-range plain values clamp to 0 or 1 without
    // bisecting; rising tells which half to keep, so curves that fall are handled too.
    const float lo = mapParameterCurve (info, 0.0f), hi = mapParameterCurve (info, 1.0f);
    // A NaN or infinite plain value maps to 0.
    if (! std::isfinite (plain))
        return 0.0f;
    const bool rising = hi >= lo;
    if (rising ? plain <= lo : plain >= lo)
        return 0.0f;
    if (rising ? plain >= hi : plain <= hi)
        return 1.0f;
    float a = 0.0f, b = 1.0f;
    // Thirty-two halvings narrow the interval below float resolution, so the final midpoint is as
    // close as a float allows.
    for (int i = 0; i < 32; ++i)
    {
        const float m = 0.5f * (a + b);
        const bool below = rising ? mapParameterCurve (info, m) < plain : mapParameterCurve (info, m) > plain;
        (below ? a : b) = m;
    }
    return 0.5f * (a + b);
}

double ZEKEQBase::currentRate() const
{
    // The synthesizer's rate is read fresh on each call; without an owner or synthesizer the graph
    // uses 88200.
    if (owner != nullptr)
        if (auto* synth = owner->getSynthesizer())
            return synth->getSampleRate();
    return defaultRate;
}

double ZEKEQBase::bandFrequency (int band, double r) const
{
    // band & 1 keeps the field index in 0..1, and the frequency is limited against the rate.
    return eqbands::limitFrequency (plainOf (frequencyIndex (band), frequency[band & 1]), r);
}

double ZEKEQBase::bandGain (int band) const
{
    return eqbands::limitGain (plainOf (gainIndex (band), gain[band & 1]));
}

double ZEKEQBase::bandWidth (int band) const
{
    const int index = widthIndex (band);
    // A display without a width row (index -1) uses Q 1.
    return index < 0 ? 1.0 : eqbands::limitWidth (plainOf (index, width[band & 1]));
}

bool ZEKEQBase::updateFilters()
{
    const double r = currentRate();
    // Zero, negative, NaN or infinite rates return before anything changes, so the sections,
    // levels and rate keep the previous curve.
    if (! (r > 0.0) || ! std::isfinite (r))
        return false;
    // Stored so that handlePosition and levelDbAt use the rate the curve was computed at.
    rate = r;

    for (int band = 0; band < 2; ++band)
    {
        // Each band's frequency is pre-warped at the same rate before its section is designed.
        const double k = eqbands::prewarp ((float) bandFrequency (band, r), r);
        const double db = bandGain (band);
        auto& s = sections[band];
        // Peaking displays give both bands a width; shelving ones make band 0 a low shelf and band
        // 1 a high shelf.
        if (isPeaking())
            s.setPeaking (k, bandWidth (band), db);
        else if (band == 0)
            s.setLowShelf (k, db);
        else
            s.setHighShelf (k, db);
    }

    // Only the plotted points are recomputed; levels past pointCount keep the mid-height set by
    // resized.
    for (int k = 0; k < pointCount; ++k)
        levels[k] = yForDb (levelDbAt (pointFrequency[k]));
    return true;
}

double ZEKEQBase::levelDbAt (double hz) const noexcept
{
    // Converts Hz to radians per sample at the stored rate. The two sections are cascaded, so
    // their magnitudes multiply, and a zero product reads as the axis floor.
    const double w = 2.0 * pi * hz / rate;
    const double m = sections[0].magnitudeAt (w) * sections[1].magnitudeAt (w);
    return m > 0.0 ? 20.0 * std::log10 (m) : -rangeDb;
}

float ZEKEQBase::yForDb (double db) const noexcept
{
    // Infinities are pinned to the matching edge; NaN fails the test and goes to the bottom.
    if (! std::isfinite (db))
        db = db > 0.0 ? rangeDb : -rangeDb;
    db = juce::jlimit (-rangeDb, rangeDb, db);
    // +40 dB maps to y 0 and -40 dB to the height: with a height of 100, 0 dB gives y 50 and -20
    // dB gives y 75.
    return (float) (getHeight() * (rangeDb - db) / (2.0 * rangeDb));
}

float ZEKEQBase::xForFrequency (double hz) const noexcept
{
    // 4 Hz sits at x 0 and each octave adds width / 12 pixels: on a 360 px graph, 64 Hz is four
    // octaves up at x 120.
    return (float) (std::log2 (hz / 4.0) * pixelsPerOctave());
}

juce::Point<int> ZEKEQBase::handlePosition (int band) const
{
    // A non-positive stored rate falls back to 88200.
    const double r = rate > 0.0 ? rate : defaultRate;
    return { juce::roundToInt (xForFrequency (bandFrequency (band, r))), juce::roundToInt (yForDb (bandGain (band))) };
}

int ZEKEQBase::hitBand (juce::Point<int> p) const
{
    auto hits = [this, p] (int band) {
        const auto h = handlePosition (band);
        // A press counts when it is within 10 pixels of the handle centre on both axes.
        return std::abs (p.x - h.x) <= 10 && std::abs (p.y - h.y) <= 10;
    };
    // Band 1 is tested first, so it wins where the two handles overlap.
    if (hits (1))
        return 1;
    return hits (0) ? 0 : -1;
}

float ZEKEQBase::frequencyValueAt (int band, float x) const
{
    const double ppo = pixelsPerOctave();
    // The inverse of xForFrequency: on a 360 px graph, x 120 gives 4 * 2^4 = 64 Hz, and a zero
    // width gives 4 Hz.
    const double hz = 4.0 * std::pow (2.0, ppo > 0.0 ? x / ppo : 0.0);
    return normalisedOf (frequencyIndex (band), (float) hz);
}

float ZEKEQBase::gainValueAt (int band, float y) const
{
    const double h = getHeight();
    // The inverse of yForDb without its limit: y 0 is +40 dB, y at the height is -40 dB, and a
    // zero height gives 0 dB. normalisedOf then clamps out-of-range values.
    const double db = h > 0.0 ? rangeDb - 2.0 * rangeDb * y / h : 0.0;
    return normalisedOf (gainIndex (band), (float) db);
}

void ZEKEQBase::resized()
{
    const int w = getWidth();
    // Every one of the maxPoints columns gets frequency 4 * 2^(k / (width / 12)). Levels start at
    // mid-height, which is 0 dB, so an unusable rate still leaves a flat line.
    pointCount = pointCountFor (w);
    const double ppo = w / 12.0;
    for (int k = 0; k < maxPoints; ++k)
    {
        pointFrequency[k] = ppo > 0.0 ? 4.0 * std::pow (2.0, k / ppo) : 4.0;
        levels[k] = (float) getHeight() * 0.5f;
    }
    updateFilters();
}

void ZEKEQBase::visibilityChanged()
{
    // The rate may have changed while the display was hidden, so the curve is recomputed when it
    // is shown.
    if (isVisible())
        updateFilters();
}

void ZEKEQBase::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const float hf = (float) h;

    juce::Path clip;
    // Clips to a rounded rectangle two pixels short of the right and bottom edges.
    clip.addRoundedRectangle (0.0f, 0.0f, (float) (w - 2), (float) (h - 2), 5.0f);
    g.reduceClipRegion (clip);
    g.setFont (font);

    g.setColour (ZEKPalette::colour (ZEKPalette::displayBackground));
    g.fillRoundedRectangle (0.0f, 1.0f, (float) (pointCount - 2), (float) (h - 2), 5.0f);

    const auto curve = ZEKPalette::colour (moduleEnabled ? ZEKPalette::activeCurve : ZEKPalette::inactiveFill);
    g.setColour (curve);
    juce::Path path;
    // Each plotted column is filled from its level down to the bottom, and the same levels form
    // the outline path stroked on top.
    for (int k = 0; k < pointCount; ++k)
    {
        g.drawLine ((float) k, levels[k], (float) k, hf, 2.0f);
        if (k == 0)
            path.startNewSubPath (0.0f, levels[0]);
        else
            path.lineTo ((float) k, levels[k]);
    }
    // The path is not stroked when the width gives no points.
    if (pointCount > 0)
        g.strokePath (path, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    // Enabled handles use the curve colour brightened by moduleAlpha; disabled ones use the
    // inactive outline colour.
    const auto handle = moduleEnabled ? brighter (curve, moduleAlpha)
                                      : ZEKPalette::colour (ZEKPalette::inactiveOutline);
    for (int band = 0; band < 2; ++band)
    {
        const auto p = handlePosition (band);
        g.setColour (handle);
        g.fillRoundedRectangle ((float) (p.x - 5), (float) (p.y - 5), 12.0f, 12.0f, 2.0f);
        g.setColour (juce::Colours::black);
        // Labels the handles 1 and 2 for bands 0 and 1.
        g.drawText (band == 0 ? "1" : "2", p.x - 4, p.y - 4, 10, 10, juce::Justification::centred, true);
    }
}

void ZEKEQBase::openBubbleAndCloseAmountPopups()
{
    // The bubble is made only when none exists; closeBubble destroys it, so the next press makes a
    // new one.
    if (valuePopupEnabled && valuePopup == nullptr)
    {
        valuePopup = std::make_unique<ZEKPopupDisplayComponent> (this);
        // With a parent, the bubble joins that component's children and comes to the front;
        // otherwise it becomes its own desktop window.
        if (valuePopupParent != nullptr)
        {
            valuePopupParent->addChildComponent (*valuePopup);
            valuePopup->toFront (false);
        }
        else
        {
            valuePopup->addToDesktop (0);
        }
    }
    // Whoever is pressed closes every amount pop-up, bubble or not.
    if (owner != nullptr)
        if (auto* connections = owner->getConnectionManager())
            for (auto* target : connections->connectionListeners)
                target->hideAmountPopup();
    // The bubble exists only when it is enabled, so it is shown only then.
    if (valuePopup != nullptr)
        valuePopup->setVisible (true);
}

void ZEKEQBase::fillBubble (int index, float normalised)
{
    // Changes that arrive with no bubble open are not shown.
    if (valuePopup == nullptr)
        return;
    const auto& info = infoFor (index);
    valuePopup->nameText = info.displayName;
    // Shows the plain value with three decimals and spaces removed, followed by the unit label.
    valuePopup->valueText = juce::String (plainOf (index, normalised), 3).removeCharacters (" ") + info.unitLabel;
    valuePopup->setPosition (this, ZEKPopupDisplayComponent::distance, ZEKPopupDisplayComponent::arrowLength);
    valuePopup->repaint();
}

void ZEKEQBase::closeBubble()
{
    valuePopup.reset();
}

//==============================================================================
// Shared editing

void ZEKEQBase::setUpLearn (const int* indices, int count, int firstX, int stepX)
{
    // Six rows use the labels that include Q; any other count uses the four-label row, whose last
    // two entries are blank.
    static const char* labels[2][6] = { { "F1", "G1", "F2", "G2", "", "" }, { "F1", "G1", "Q1", "F2", "G2", "Q2" } };
    // Clears earlier rows so that a repeated setup does not append to them.
    learn.clear();
    learnLabels.clear();
    for (int k = 0; k < count; ++k)
    {
        auto* e = learn.add (new LearnEntry());
        e->index = indices[k];
        learnLabels.add (labels[count == 6 ? 1 : 0][k]);
    }
    learnFirstX = firstX;
    learnStepX = stepX;
}

int ZEKEQBase::learnPositionOf (int index) const noexcept
{
    // A linear search over the learn rows; the first row with the index wins.
    for (int k = 0; k < learn.size(); ++k)
        if (learn[k]->index == index)
            return k;
    return 0; // unreachable from the editor, which calls only registered rows
}

void ZEKEQBase::applyLearnMode (bool on)
{
    for (int k = 0; k < learn.size(); ++k)
    {
        auto& e = *learn[k];
        // Rows the host cannot see get no learn button in either mode.
        if (infoFor (e.index).hostVisible == 0)
            continue;
        if (on)
        {
            // An overlay that already exists is left in place, so repeated on calls do not stack
            // buttons.
            if (e.overlay != nullptr)
                continue;
            e.overlay = std::make_unique<MidiLearnToggleButton> (owner, e.index, e.controller, learnLabels[k]);
            // Overlays step along x from learnFirstX by learnStepX, at y 5, as 40 px squares.
            e.overlay->setBounds (learnFirstX + learnStepX * k, 5, 40, 40);
            addAndMakeVisible (*e.overlay);
            e.overlay->toFront (false);
            e.shown = true;
        }
        else
        {
            // Turning learn off destroys each overlay.
            e.overlay.reset();
            e.shown = false;
        }
    }
}

void ZEKEQBase::applyController (int index, int controller, bool repaintNow)
{
    // There is nothing to update before setUpLearn has added rows.
    if (learn.isEmpty())
        return;
    auto& e = *learn[learnPositionOf (index)];
    e.controller = controller;
    // The controller is kept even without an overlay, so a button made later by applyLearnMode
    // shows it.
    if (e.overlay != nullptr)
        e.overlay->setCC (controller, repaintNow);
}

void ZEKEQBase::refreshControllers()
{
    for (auto* e : learn)
    {
        // A non-zero result from getCCForParam, or a missing owner or MIDI processor, means no
        // controller, stored as -1.
        int cc = -1;
        if (owner != nullptr)
            if (auto* midi = owner->getMidiMessageProcessor())
                if (midi->getCCForParam (e->index, &cc) != 0)
                    cc = -1;
        e->controller = cc;
    }
    // Overlays are updated only after every row has been read, each with an immediate repaint.
    for (auto* e : learn)
        if (e->overlay != nullptr)
            e->overlay->setCC (e->controller, true);
}

void ZEKEQBase::registerAll (const int* indices, int count)
{
    for (int k = 0; k < count; ++k)
    {
        // Indices are kept so that unregisterAll removes exactly the listeners added here; calling
        // registerAll twice registers the rows twice.
        registered.add (indices[k]);
        if (owner != nullptr)
            owner->addParameterListener (indices[k], this);
    }
}

void ZEKEQBase::unregisterAll()
{
    if (owner != nullptr)
        for (int index : registered)
            owner->removeParameterListener (index, this);
    // The list is cleared whether or not there is an owner, so a later registerAll starts fresh.
    registered.clear();
}

void ZEKEQBase::readAll()
{
    if (owner == nullptr)
        return;
    for (int band = 0; band < 2; ++band)
    {
        frequency[band] = owner->getParameter (frequencyIndex (band));
        gain[band] = owner->getParameter (gainIndex (band));
        // Width is read only for bands that have a Q row.
        if (widthIndex (band) >= 0)
            width[band] = owner->getParameter (widthIndex (band));
    }
    updateFilters();
}

void ZEKEQBase::takeChange (int index, float normalised)
{
    for (int band = 0; band < 2; ++band)
    {
        // Frequency and Q changes also refresh the bubble; gain changes only store the value.
        if (index == frequencyIndex (band) || (widthIndex (band) >= 0 && index == widthIndex (band)))
        {
            (index == frequencyIndex (band) ? frequency : width)[band] = normalised;
            fillBubble (index, normalised);
        }
        else if (index == gainIndex (band))
        {
            gain[band] = normalised;
        }
    }

    // While a band is dragged, a recompute happens only while refreshAllowance is not negative,
    // and each recompute spends one. Starting from 0, the first change during a drag recomputes
    // and leaves -1; later changes only store their values. Outside a drag, every change
    // recomputes.
    if (draggedBand >= 0 && refreshAllowance < 0)
        return;
    updateFilters();
    --refreshAllowance;
    repaint();
}

void ZEKEQBase::pressAt (juce::Point<int> p, int oscNames)
{
    // Runs on every press, whether or not a handle is hit.
    openBubbleAndCloseAmountPopups();

    draggedBand = hitBand (p);
    if (draggedBand >= 0 && owner != nullptr)
    {
        // Frequency and gain gestures begin together because a drag moves both; no width gesture
        // is begun.
        owner->beginParameterGesture (frequencyIndex (draggedBand));
        owner->beginParameterGesture (gainIndex (draggedBand));
    }

    juce::String name;
    if (draggedBand >= 0)
    {
        // Presses cycle which row's name is sent, in the order frequency, gain, width. The counter
        // advances on every press, and a press that misses the handles sends an empty name.
        const int which = nextOscName % oscNames;
        const int index = which == 0 ? frequencyIndex (draggedBand)
                        : which == 1 ? gainIndex (draggedBand) : widthIndex (draggedBand);
        name = infoFor (index).identifier;
    }
    nextOscName = (nextOscName + 1) % oscNames;
    if (owner != nullptr)
        owner->sendOscControlName (name);
}

void ZEKEQBase::releaseDrag()
{
    closeBubble();
    // draggedBand is cleared before the gestures end, so the drag counts as over for any change
    // that follows.
    const int band = draggedBand;
    draggedBand = -1;
    if (band >= 0 && owner != nullptr)
    {
        owner->endParameterGesture (frequencyIndex (band));
        owner->endParameterGesture (gainIndex (band));
    }
    repaint();
}

bool ZEKEQBase::resetAt (juce::Point<int> p)
{
    const int band = hitBand (p);
    if (band < 0 || owner == nullptr)
        return false;
    // Band 1 returns to 0.75 and band 0 to 0.25 of the frequency range, and both gains return to
    // the middle of theirs.
    owner->setParameter (frequencyIndex (band), band == 1 ? 0.75f : 0.25f);
    owner->setParameter (gainIndex (band), 0.5f);
    // Lets both of the reset's changes recompute even during a drag: the frequency change spends 1
    // to 0 and the gain change spends 0 to -1.
    refreshAllowance = 1;
    return true;
}
