#include "gui/slots/ModuleControlComponentSimple.h"

ModuleControlComponentSimple::ModuleControlComponentSimple (const juce::String& titleText, ZEKEditorInterface* ownerToUse,
                                                            bool withEnableButton)
    : ModuleControlComponent (titleText, ownerToUse, withEnableButton)
{
}

void ModuleControlComponentSimple::buttonClicked (juce::Button* button)
{
    juce::String message;
    if (button == enableButton.get())
    {
        const bool on = enableButton->getToggleState();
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
