#pragma once

// The browser's three small pictures, drawn by the program the first time
// they are asked for and then kept in the image cache: a folder (128 x 128),
// a magnifier (28 x 28) and a filled five-pointed star (32 x 32). Only their
// alpha matters where they are tinted.

#include <juce_graphics/juce_graphics.h>

namespace browsericons
{
juce::Image folder();
juce::Image magnifier();
juce::Image star();
} // namespace browsericons
