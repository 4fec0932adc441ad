#pragma once

// What the eight insert-effect panels share without a common base: the
// choice of parameter set, the "mix" and "out" columns with their sliders,
// the divider lines and the value-bubble hand-over of the two sliders.

#include "framework/ModuleParameters.h"

#include <juce_gui_basics/juce_gui_basics.h>

class OrvaneInsertFxSlider;
class OrvaneLabel;
class OrvaneModuleComponent;

namespace insertfx
{
// INSERTFX2 binds the rows of INSERTFX1 plus this.
constexpr int setTwoRowOffset = getParameterIndex (ModuleId::firstInsertEffect (2), 0)
                                - getParameterIndex (ModuleId::firstInsertEffect (1), 0);
// INSERTFX2's engine modules are INSERTFX1's plus this.
constexpr int setTwoModuleOffset = ModuleId::firstInsertEffect (2) - ModuleId::firstInsertEffect (1);

// The INSERTFX1 module of an insert-effect type, and the row of one of its parameters.
constexpr int setOneModuleOf (int moduleType) noexcept { return ModuleId::insertEffect (1, moduleType); }
constexpr int setOneRowOf (int moduleType, int indexInModule) noexcept
{
    return getParameterIndex (setOneModuleOf (moduleType), indexInModule);
}

constexpr juce::uint32 dividerOnColour = 0xFF111111;
constexpr juce::uint32 dividerOffColour = 0xFF1C1C1C;

// The panel's row for a set-1 row: the set-1 row itself only when the panel
// edits its set-1 module, every other module id edits set 2.
constexpr int rowFor (int setOneRow, int setOneModule, int moduleId) noexcept
{
    return moduleId == setOneModule ? setOneRow : setOneRow + setTwoRowOffset;
}

// The frame's four children, held by the panel as its own fields.
struct Frame
{
    OrvaneLabel*& mixLabel;
    OrvaneLabel*& outLabel;
    OrvaneInsertFxSlider*& mixSlider;
    OrvaneInsertFxSlider*& outSlider;
};

// Builds the mix and out columns on the panel and puts them in its fade list
// (captions first, then the sliders). Call before the panel's own controls.
void buildFrame (OrvaneModuleComponent& panel, int mixParameter, int outParameter, Frame frame);

// The dividers in the colour of the module's state; the equaliser panels
// leave out the line left of the mix column, their display reaches under it.
void paintDividers (juce::Graphics& g, bool moduleEnabled, bool withEffectDivider);

// The bubble flag and parent of the inner sliders of both columns.
void setSliderPopups (OrvaneInsertFxSlider* mixSlider, OrvaneInsertFxSlider* outSlider, bool enabled,
                      juce::Component* parent);
} // namespace insertfx
