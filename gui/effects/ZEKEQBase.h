#pragma once

// The response graph of an insert equaliser: twelve octaves from 4 Hz across
// the width, +-40 dB over the height, the product of the two bands' curves
// and a handle per band. What is drawn is what sounds: the bands' plain
// values come from their parameters' own curves, are limited as the module
// limits them, and go through the module's own sections (EqSection, the
// shared pre-warp) at the rate the module runs at, the note voices' rate.
// The rate is read at every recompute (88200 while no synthesizer is known);
// a rate that is not a positive number keeps the previous curve. Handles sit
// where their band sounds (x of its frequency, y of its gain), and the
// pointer maps back through the inverse of the same curves.

#include "dsp/Filters.h"
#include "framework/ParameterInfo.h"
#include "framework/ZEKGUIParameterListener.h"
#include "gui/framework/MidiLearnToggleButton.h"
#include "gui/framework/ZEKComponent.h"
#include "gui/framework/ZEKPopupDisplayComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

class ZEKEditorInterface;

class ZEKEQBase : public juce::Component,
                  public ZEKGUIParameterListener,
                  public ZEKComponent
{
public:
    explicit ZEKEQBase (ZEKEditorInterface* owner);
    ~ZEKEQBase() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

    // Both displays follow their rows and learned controllers alike.
    void refreshParameters() override { readAll(); }
    void parameterChanged (int index, float normalised, float) override { takeChange (index, normalised); }
    void midiLearnModeChanged (bool on) override { applyLearnMode (on); }
    void midiCcAssigned (int index, int controller, bool repaintNow) override { applyController (index, controller, repaintNow); }
    void midiCcRemoved (int index, int, bool repaintNow) override { applyController (index, -1, repaintNow); }
    void refreshMidiCcAssignments() override { refreshControllers(); }

    // A double-click on a handle resets its band.
    void mouseDoubleClick (const juce::MouseEvent& e) override { resetAt (e.getPosition()); }

    static constexpr int maxPoints = 800;
    static constexpr double octaves = 12.428491035332245; // log2 (5512.5): 4 Hz .. 22050 Hz
    static constexpr double rangeDb = 40.0;
    static constexpr double defaultRate = 88200.0;         // the note voices before a device starts

    // The plotted point count of a width (at most maxPoints).
    static int pointCountFor (int width) noexcept;

    // Recomputes both bands' sections and the curve from the fields at the
    // synthesizer's current rate; false (curve unchanged) when the rate is unusable.
    bool updateFilters();

    // The rate a recompute uses now.
    double currentRate() const;

    // What a band plays: its frequency (Hz), gain (dB) and width (Q) from the
    // normalised fields, as the module maps and limits them, at `rate`.
    double bandFrequency (int band, double rate) const;
    double bandGain (int band) const;
    double bandWidth (int band) const;

    // The curve in dB at f Hz from the current sections (unlimited).
    double levelDbAt (double hz) const noexcept;
    // The y of a level in dB, limited to the +-40 dB of the axis.
    float yForDb (double db) const noexcept;
    float xForFrequency (double hz) const noexcept;
    double pixelsPerOctave() const noexcept { return getWidth() / 12.0; }

    // A handle's centre (band 0 or 1), where the band sounds.
    juce::Point<int> handlePosition (int band) const;
    // The band under a point (band 2 wins), -1 for none.
    int hitBand (juce::Point<int> p) const;

    // Pointer to normalised values through the inverses of the parameters' curves.
    float frequencyValueAt (int band, float x) const;
    float gainValueAt (int band, float y) const;

    float levelAt (int k) const noexcept { return levels[k]; }

    // A band's parameter rows (frequency, gain, Q; Q -1 on the shelving display).
    virtual int frequencyIndex (int band) const = 0;
    virtual int gainIndex (int band) const = 0;
    virtual int widthIndex (int band) const { return -1; }
    virtual bool isPeaking() const noexcept { return false; }

    ZEKEditorInterface* owner = nullptr;  // not owned
    float frequency[2] {};
    float gain[2] {};
    float width[2] {};
    EqSection sections[2];
    int draggedBand = -1;
    bool valuePopupEnabled = false;
    juce::Component* valuePopupParent = nullptr;  // null puts the bubble on the desktop
    std::unique_ptr<ZEKPopupDisplayComponent> valuePopup;
    int pointCount = 0;
    double rate = defaultRate;  // the rate of the curve shown
    juce::Font font;

protected:
    // The record behind a row: the store's, else the catalogue's.
    const ParameterInfo& infoFor (int index) const;
public:
    // The parameter's plain value of a normalised one (NaN counts as 0).
    float plainOf (int index, float normalised) const;
    // The normalised value whose plain value is nearest `plain`, 0..1.
    float normalisedOf (int index, float plain) const;

    // MIDI learn, per parameter in learn order (F1 G1 [Q1] F2 G2 [Q2]).
    struct LearnEntry
    {
        int index = 0;
        std::unique_ptr<MidiLearnToggleButton> overlay;
        bool shown = false;
        int controller = -1;
    };
    juce::OwnedArray<LearnEntry> learn;
    int nextOscName = 0;
    int refreshAllowance = 0;

protected:
    // The learn rows and labels in learn order; the overlays sit at x = first + step k.
    void setUpLearn (const int* indices, int count, int firstX, int stepX);
    int learnPositionOf (int index) const noexcept;
    void applyLearnMode (bool on);
    void applyController (int index, int controller, bool repaint);
    void refreshControllers();

    // The shared editing steps of both displays.
    void registerAll (const int* indices, int count);
    void unregisterAll();
    void readAll();
    // Stores a change; true when it was a frequency (or Q) row, which fills the bubble.
    void takeChange (int index, float normalised);
    void pressAt (juce::Point<int> p, int oscNames);
    void releaseDrag();
    bool resetAt (juce::Point<int> p);

    // Every press: the bubble when enabled, and every amount pop-up closes.
    void openBubbleAndCloseAmountPopups();
    void fillBubble (int index, float normalised);
    void closeBubble();

private:
    juce::StringArray learnLabels;
    int learnFirstX = 0, learnStepX = 0;
    juce::Array<int> registered;
    float levels[maxPoints] {};
    double pointFrequency[maxPoints] {};
    mutable std::map<int, ParameterInfo> catalogueRows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKEQBase)
};
