#pragma once

// The wavetable chooser: a preview of one table with its number (as its
// file name gives it) and name on top, and below it a scrolling grid of every
// table, ten per row. A table whose file gave none (short, longer or
// unreadable) keeps its cell, crossed out, and the preview says why instead
// of drawing it; with no table at all, the chooser says why and how to
// install the factory set. Moving
// over a cell previews it; a click takes it (the preview follows the click);
// a double-click also marks or unmarks it. A press on the preview or outside
// the chooser, or Escape, closes it through its owner, the chosen table
// unchanged. It takes no keyboard focus: keys reach it only while it is
// modal, and every other key goes on to the window (the computer keyboard).

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class WaveformComponent;
class WaveformSelectorViewportComponent;
struct WavetableEntry;

class WaveformSelector : public juce::Component, public juce::ChangeBroadcaster
{
public:
    WaveformSelector (WaveformComponent* owner, int oscillator, int tableSlot, juce::Colour colour);
    ~WaveformSelector() override;

    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    void inputAttemptWhenModal() override;
    virtual void setFont (const juce::Font& newFont) { font = newFont; }

    // One table drawn into a cell or the preview; nothing for a position outside the list.
    void drawTable (juce::Graphics& g, int i, int x, int y, int w, int h, bool framed, bool labelled,
                    juce::Colour background, juce::Colour line) const;

    // The preview's caption: the number as the table's file name writes it,
    // then the name ("044 Sync Saw 8").
    static juce::String labelOf (const WavetableEntry& entry);

    // The preview's line under the caption for a table whose file gave none
    // ("unreadable: holds 0 of 16376 bytes"); empty for a whole table.
    static juce::String problemOf (const WavetableEntry& entry);

    // What the chooser says in place of the grid when there is no table: the
    // cause (the synthesizer's notice, naming the folder) and the install.
    static juce::String emptyNoticeFor (const juce::String& cause);

    // The grid position under a grid point, -1 when none.
    int positionAt (juce::Point<int> gridPoint) const noexcept;

    // Pointer over grid cell i: the preview shows it.
    void hoverCell (int i);
    // Press on grid cell i: it is chosen and previewed, the owner is told (asynchronously).
    void chooseCell (int i);

    int oscillator = 0;
    int tableSlot = 0;
    juce::Font font;
    float previewHeight = 100.0f;
    WaveformComponent* owner = nullptr;  // not owned
    int tableCount = 0;
    int hoverIndex = -1;
    int chosenIndex = -1;
    int width = 600;
    int contentHeight = 100;
    int cellWidth = 60;
    int cellHeight = 30;
    int rows = 0;
    juce::String emptyNotice;   // set when there is no table
    juce::DropShadowEffect shadow;
    std::unique_ptr<juce::Viewport> viewport;
    WaveformSelectorViewportComponent* grid = nullptr;  // owned by the viewport
    juce::Colour colour;

    static constexpr int height = 431;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformSelector)
};

// The grid of the chooser, inside its viewport.
class WaveformSelectorViewportComponent : public juce::Component
{
public:
    WaveformSelectorViewportComponent (WaveformSelector* selector, juce::BigInteger* marks);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // The cell's area in the grid, (60c + 1, 30r + 1) to (60c + 60, 30r + 30).
    juce::Rectangle<int> cellArea (int i) const noexcept;

    WaveformSelector* selector = nullptr;  // not owned
    juce::BigInteger* marks = nullptr;     // the synthesizer's marks; may be null

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformSelectorViewportComponent)
};
