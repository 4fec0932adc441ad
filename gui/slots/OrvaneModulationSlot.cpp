#include "gui/slots/OrvaneModulationSlot.h"

#include "gui/slots/ConnectionSource.h"
#include "gui/slots/EnvelopeModule.h"
#include "gui/slots/SeqModulationModule.h"

ModulationPanelShell::ModulationPanelShell (ZEKEditorInterface* e, const juce::String& titleText, int module)
    : OrvaneModuleComponent (e, titleText, titleText, module, true)
{
    connectionSource = new ConnectionSource (owner, identifier, 0);
    addAndMakeVisible (connectionSource);
    connectionSource->setBounds (1, 2, 26, 26);
}

ModulationPanelShell::~ModulationPanelShell()
{
    stopTimer();
    deleteAllChildren();
}

void ModulationPanelShell::moduleEnabledChanged (bool on)
{
    if (on)
        startTimer (timerIntervalMs);
    else
        stopTimer();
}

OrvaneWavetableLFO::OrvaneWavetableLFO (ZEKEditorInterface* e, int k) : ModulationPanelShell (e, "lfo", 46 + k), channel (k)
{
}

OrvaneModulationSlot::OrvaneModulationSlot (ZEKEditorInterface* e, ViewPortListener* listener, int channel, int id)
    : ModuleSlot (e, listener, id, true, false)
{
    jassert (channel >= 0 && channel <= 4);
    addModule (new EnvelopeModule (e, channel));
    addModule (new OrvaneWavetableLFO (e, channel));
    addModule (new SeqModulationModule (e, channel));
}

OrvaneModulationSlot::~OrvaneModulationSlot() = default;
