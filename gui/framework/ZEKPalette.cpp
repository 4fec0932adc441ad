#include "gui/framework/ZEKPalette.h"

juce::Colour getModulationSourceColour (int moduleId, int outputPin)
{
    if (moduleId == 1 || moduleId == 45) // keyboard follow of the note and the program voice
    {
        if (outputPin >= 1 && outputPin <= 4)
            return juce::Colour (KeyboardFollowOutputColours[(size_t) (outputPin - 1)]);
        return ZEKPalette::colour (ZEKPalette::slotKeyboardFollow);
    }
    if (moduleId < 0 || moduleId >= (int) ModuleColourIndex.size())
        return juce::Colour (0xFF000000u);
    return juce::Colour (SlotColourTable[(size_t) ModuleColourIndex[(size_t) moduleId]]);
}
