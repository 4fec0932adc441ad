/*
 * Builds the product look-and-feel and gives it its own font manager as soon as it is constructed.
 */
#include "gui/framework/OrvaneLookAndFeel.h"

#include "gui/framework/OrvaneFontManager.h"

OrvaneLookAndFeel::OrvaneLookAndFeel() { createFontManager(); }
OrvaneLookAndFeel::~OrvaneLookAndFeel() = default;

void OrvaneLookAndFeel::createFontManager() { fontManager = std::make_unique<OrvaneFontManager>(); }
