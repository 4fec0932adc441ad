#pragma once

#include "gui/slots/ConnectionSource.h"
#include "gui/slots/ConnectionTarget.h"
#include "gui/slots/OrvaneModKnob.h"
#include "tests/support/gui/StandInMainPanel.h"

#include <memory>
#include <vector>

class ZEKEditorInterface;

namespace guitest
{
// The VCA's level control as its panel builds it: the "Level" knob on
// parameter 193 with three zones on input 1 of module 41, placed at
// (149, 42) of a 351 x 100 panel, pop-ups opening above.
class LevelKnobPanel : public juce::Component
{
public:
    static constexpr int vcaModule = 41;
    static constexpr int levelInput = 1;
    static constexpr int levelParameter = 193;

    explicit LevelKnobPanel (ZEKEditorInterface& editor);
    ~LevelKnobPanel() override;

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF242424u)); }

    ConnectionTarget& zone (int slot) const { return *knob->targets[(size_t) slot]; }

    std::unique_ptr<OrvaneModKnob> knob;
};

// A row of source dots, 26 x 26 each, 34 px apart: by default the note
// keyboard follow's outputs 0 and 1, LFO 1 (module 46) and the noise (56).
class SourcesPanel : public juce::Component
{
public:
    struct Output
    {
        int moduleId;
        int output;
    };

    static std::vector<Output> defaultOutputs() { return { { 1, 0 }, { 1, 1 }, { 46, 0 }, { 56, 0 } }; }

    SourcesPanel (ZEKEditorInterface& editor, const std::vector<Output>& outputs = defaultOutputs());
    ~SourcesPanel() override;

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF242424u)); }

    // The dot of that module's output; fails the test (and answers the first) when absent.
    ConnectionSource& source (int moduleId, int output = 0) const;

    std::vector<std::unique_ptr<ConnectionSource>> sources;
};

// The stand-in main panel holding a level-knob panel at (0, 0) and a
// sources panel at (0, 110), optionally a focusable button and a text field
// (the focus tests).
class SlotsTestArea
{
public:
    explicit SlotsTestArea (ZEKEditorInterface& editor,
                            const std::vector<SourcesPanel::Output>& outputs = SourcesPanel::defaultOutputs());
    ~SlotsTestArea();

    void addFocusableButton();
    void addTextField();

    ConnectionTarget& zone (int slot) const { return knobPanel->zone (slot); }
    ConnectionSource& source (int moduleId, int output = 0) const { return sourcesPanel->source (moduleId, output); }

    std::unique_ptr<StandInMainPanel> main;
    std::unique_ptr<LevelKnobPanel> knobPanel;
    std::unique_ptr<SourcesPanel> sourcesPanel;
    std::unique_ptr<juce::TextButton> button;
    std::unique_ptr<juce::TextEditor> textField;
};
} // namespace guitest
