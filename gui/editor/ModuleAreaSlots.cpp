#include "gui/editor/ModuleAreaSlots.h"

#include "engine/OrvaneSynthesizer.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/framework/ZEKPalette.h"
#include "gui/slots/ConnectionSource.h"

ModuleSlotPlaceholder::ModuleSlotPlaceholder (const juce::String& name)
{
    setName (name);
    setOpaque (true);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void ModuleSlotPlaceholder::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
    g.setColour (ZEKPalette::colour (ZEKPalette::dimText));
    g.setFont (13.0f);
    g.drawText (getName().toLowerCase(), getLocalBounds().reduced (8, 4), juce::Justification::topLeft, false);
}

juce::Component* makeModuleSlot (const SlotPlacement& placement, ZEKEditorInterface&, ViewPortListener&)
{
    return new ModuleSlotPlaceholder (placement.name);
}

void wireAndPrimeModuleSlots (const std::array<juce::Component*, 16>&, ZEKEditorInterface&)
{
    // The placeholders have no panels to wire or prime.
}

void routeSlotValuePopups (const std::array<juce::Component*, 16>&, juce::Component&)
{
}

namespace
{
// The handle's dot in its output's colour until the real source widget comes.
class SourcePlaceholder : public juce::Component
{
public:
    explicit SourcePlaceholder (int output) : colour (ZEKPalette::colour (output == 1 ? 17 : output == 3 ? 18 : 16))
    {
        setName ("keyboard follow " + juce::String (output));
        setWantsKeyboardFocus (false);
        setMouseClickGrabsKeyboardFocus (false);
    }

    void paint (juce::Graphics& g) override
    {
        g.setColour (colour);
        g.fillEllipse (getLocalBounds().toFloat().reduced (6.0f));
    }

private:
    juce::Colour colour;
};
} // namespace

juce::Component* makeKeyboardFollowSource (ZEKEditorInterface& editor, int output)
{
    // Keyboard follow is module 1; without a synthesizer there is nothing to drag.
    auto* synthesizer = editor.getSynthesizer();
    auto* module = synthesizer != nullptr ? synthesizer->getModuleIdentifier (1) : nullptr;
    if (module == nullptr)
        return new SourcePlaceholder (output);

    auto* source = new ConnectionSource (&editor, module, output);
    source->setName ("keyboard follow " + juce::String (output));
    return source;
}
