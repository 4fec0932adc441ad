#include "gui/framework/ZEKPalette.h"

#include "framework/ModuleIds.h"

// Keyboard-follow modules colour pins 1 to 4 individually and fall back to their slot colour;
// every other id maps through its slot index into the slot table.
juce::Colour getModulationSourceColour (int moduleId, int outputPin)
{
    if (moduleId == ModuleId::noteKeyboardFollow || moduleId == ModuleId::programKeyboardFollow)
    {
        if (outputPin >= 1 && outputPin <= 4)
            return juce::Colour (KeyboardFollowOutputColours[(size_t) (outputPin - 1)]);
        return ZEKPalette::colour (ZEKPalette::slotKeyboardFollow);
    }
    if (moduleId < 0 || moduleId >= (int) ModuleColourIndex.size())
        return juce::Colour (0xFF000000u);
    return juce::Colour (SlotColourTable[(size_t) ModuleColourIndex[(size_t) moduleId]]);
}
