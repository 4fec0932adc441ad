#pragma once

#include <juce_graphics/juce_graphics.h>

// Where the slots window puts its parts, shared by the program and its tests.
// The window shows the editor at 1069 x 682, as it shows the product's.
namespace slotswindow
{
constexpr int editorWidth = 1069;
constexpr int editorHeight = 682;

// LFO 2: MODULATION2 in its LFO kind (the tests' presets switch it on).
constexpr int lfoModule = 47;

constexpr int oscillatorSlotId = 1;    // OSC1
constexpr int modulationSlotId = 11;   // MODULATION1
constexpr int mixerSlotId = 7;         // MIXER: a header without a power symbol
const juce::Rectangle<int> oscillatorBounds { 400, 0, 320, 100 };
const juce::Rectangle<int> modulationBounds { 400, 110, 380, 120 };
const juce::Rectangle<int> mixerBounds { 400, 240, 351, 100 };

// The program prints one line per landmark on standard output once its
// editor is built, in editor coordinates:
//   landmark <name> <x> <y> <width> <height>
constexpr const char* landmarkPrefix = "landmark ";
} // namespace slotswindow
