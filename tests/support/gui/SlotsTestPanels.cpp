#include "tests/support/gui/SlotsTestPanels.h"

#include "engine/OrvaneSynthesizer.h"
#include "framework/ModuleIdentifier.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/framework/ZEKPalette.h"

#include <gtest/gtest.h>

namespace guitest
{
namespace
{
ModuleIdentifierBase* identifier (ZEKEditorInterface& editor, int moduleId)
{
    auto* synth = editor.getSynthesizer();
    // Null when the editor has no synthesizer.
    return synth != nullptr ? synth->getModuleIdentifier (moduleId) : nullptr;
}
} // namespace

LevelKnobPanel::LevelKnobPanel (ZEKEditorInterface& editor)
{
    setSize (351, 100);
    knob = std::make_unique<OrvaneModKnob> ("Level", &editor, levelParameter, identifier (editor, vcaModule), levelInput,
                                            3, 3, false, ZEKPalette::colour (ZEKPalette::accent));
    addAndMakeVisible (*knob);
    knob->placeAt (149, 42);
    // Side 1 is set on every zone of the knob.
    for (int i = 0; i < knob->numTargets; ++i)
        knob->targets[(size_t) i]->setPopupSide (1);
}

LevelKnobPanel::~LevelKnobPanel() = default;

SourcesPanel::SourcesPanel (ZEKEditorInterface& editor, const std::vector<Output>& outputs)
{
    setSize (351, 40);
    // Dots start 8 px in and step 34 px, leaving 8 px between 26 px dots: four outputs sit at x =
    // 8, 42, 76 and 110.
    int x = 8;
    for (const auto& o : outputs)
    {
        auto dot = std::make_unique<ConnectionSource> (&editor, identifier (editor, o.moduleId), o.output);
        dot->setBounds (x, 7, 26, 26);
        addAndMakeVisible (*dot);
        sources.push_back (std::move (dot));
        x += 34;
    }
}

SourcesPanel::~SourcesPanel() = default;

ConnectionSource& SourcesPanel::source (int moduleId, int output) const
{
    // Matches on both module id and output; a dot whose identifier came back null never matches.
    for (auto& s : sources)
        if (s->sourceModule != nullptr && s->sourceModule->moduleId == moduleId && s->outputIndex == output)
            return *s;
    ADD_FAILURE() << "no source dot for module " << moduleId << " output " << output;
    // After the failure is recorded, the first dot is returned so the caller still gets a
    // reference and the test goes on.
    return *sources.front();
}

SlotsTestArea::SlotsTestArea (ZEKEditorInterface& editor, const std::vector<SourcesPanel::Output>& outputs)
{
    main = std::make_unique<StandInMainPanel> (400, 200);
    knobPanel = std::make_unique<LevelKnobPanel> (editor);
    sourcesPanel = std::make_unique<SourcesPanel> (editor, outputs);
    main->addAndMakeVisible (*knobPanel);
    knobPanel->setTopLeftPosition (0, 0);
    main->addAndMakeVisible (*sourcesPanel);
    // 110 puts the 40 px row 10 px below the 100 px knob panel.
    sourcesPanel->setTopLeftPosition (0, 110);
}

SlotsTestArea::~SlotsTestArea()
{
    // Children first, the panel last; each unregisters from the editor.
    textField.reset();
    button.reset();
    sourcesPanel.reset();
    knobPanel.reset();
    main.reset();
}

void SlotsTestArea::addFocusableButton()
{
    button = std::make_unique<juce::TextButton> ("focusable");
    button->setWantsKeyboardFocus (true);
    // To the right of the 351 px panels, inside the 400 x 200 main panel, and below the text field
    // (y 130 to 150), so it overlaps no other widget.
    button->setBounds (360, 160, 36, 20);
    main->addAndMakeVisible (*button);
}

void SlotsTestArea::addTextField()
{
    textField = std::make_unique<juce::TextEditor> ("field");
    textField->setBounds (360, 130, 36, 20);
    main->addAndMakeVisible (*textField);
}
} // namespace guitest
