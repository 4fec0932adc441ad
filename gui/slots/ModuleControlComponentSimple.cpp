/*
 * Turns the header strip's clicks into action messages for the drawer pages instead of slot calls,
 * and fades the title together with the power toggle.
 */
#include "gui/slots/ModuleControlComponentSimple.h"

ModuleControlComponentSimple::ModuleControlComponentSimple (const juce::String& name, ZEKEditorInterface* ownerToUse,
                                                            bool withEnableButton)
    : ModuleControlComponent (name, ownerToUse, withEnableButton)
{
    setName (name);
}

void ModuleControlComponentSimple::buttonClicked (juce::Button* button)
{
    juce::String message;
    if (button == enableButton.get())
    {
        const bool on = enableButton->getToggleState();
        // The title jumps straight to fully shown or fully hidden, with no timed fade as in a
        // module slot.
        titleButton->setModuleAlpha (on ? 1.0f : 0.0f);
        titleButton->repaint();
        message = on ? "buttonOn" : "buttonOff";
    }

    repaint();
    sendActionMessage (message);
}

void ModuleControlComponentSimple::setModuleEnabled (bool on)
{
    enableButton->setToggleState (on, juce::dontSendNotification);
    repaint();
}
