#pragma once

// Reads the Book and Bold faces the font manager holds for its own drawing
// but never hands out.

#include "gui/framework/OrvaneFontManager.h"

struct FontManagerProbe
{
    static const juce::Font& bookFont (const OrvaneFontManager& manager) noexcept { return manager.bookFont; }
    static const juce::Font& boldFont (const OrvaneFontManager& manager) noexcept { return manager.boldFont; }
};
