#include "gui/effects/OrvaneMasterFxSlot.h"

#include "gui/effects/OrvaneMasterFxPanels.h"

namespace
{
// The mix and out parameters of each effect, in menu order.
struct Columns
{
    int moduleType;
    int mix, out;
};

constexpr Columns columns[OrvaneMasterFxModule::effectsPerSet] = {
    { ModuleType::Phaser, PhaserParameter::InputMix, PhaserParameter::OutputVol },
    { ModuleType::Reverb, ReverbParameter::InputMix, ReverbParameter::OutputVol },
    { ModuleType::Echo, EchoParameter::InputMix, EchoParameter::OutputVol },
    { ModuleType::DoubleEcho, DoubleEchoParameter::InputMix, DoubleEchoParameter::OutputVol },
    { ModuleType::PingPongEcho, PingPongEchoParameter::InputMix, PingPongEchoParameter::OutputVol },
    { ModuleType::Chorus, ChorusParameter::InputMix, ChorusParameter::OutputVol },
    { ModuleType::Panner, PannerParameter::InputMix, PannerParameter::OutputVol },
    { ModuleType::BucketDelay, BucketDelayParameter::InputMix, BucketDelayParameter::OutputVol },
    { ModuleType::TubeDistortion, TubeDistortionParameter::InputMix, TubeDistortionParameter::OutputVol },
};

OrvaneModuleComponent* makePanel (int k, ZEKEditorInterface* e, int moduleId, int mix, int out)
{
    switch (k)
    {
        case 0: return new PhaserModule (e, moduleId, mix, out);
        case 1: return new ReverbModule (e, moduleId, mix, out);
        case 2: return new EchoModule (e, moduleId, mix, out);
        case 3: return new DoubleEchoModule (e, moduleId, mix, out);
        case 4: return new PingPongEchoModule (e, moduleId, mix, out);
        case 5: return new ChorusModule (e, moduleId, mix, out);
        case 6: return new PannerModule (e, moduleId, mix, out);
        case 7: return new BucketDelayModule (e, moduleId, mix, out);
        default: return new TubeDistortionModule (e, moduleId, mix, out);
    }
}
} // namespace

// Not in the scrolling module area: no viewport listener.
OrvaneMasterFxSlot::OrvaneMasterFxSlot (ZEKEditorInterface* e, int id, int set)
    : ModuleSlot (e, nullptr, id, true, false)
{
    if (set < 0 || set > 2)
        return;

    for (int k = 0; k < OrvaneMasterFxModule::effectsPerSet; ++k)
    {
        const int module = ModuleId::masterEffect (set + 1, columns[k].moduleType);
        addModule (makePanel (k, e, module, getParameterIndex (module, columns[k].mix),
                              getParameterIndex (module, columns[k].out)));
    }
}

OrvaneMasterFxSlot::~OrvaneMasterFxSlot() = default;

void OrvaneMasterFxSlot::paint (juce::Graphics& g)
{
    // Two vertical lines 2 wide with square ends, from y 32 to 188, centred
    // on x 266 and 308.75: filled as rectangles, which is what such a stroke
    // covers, without the path machinery.
    g.setColour (juce::Colour (slotEnabled ? lineOnColour : lineOffColour));
    for (float x : { 266.0f, 308.75f })
        g.fillRect (juce::Rectangle<float> (x - 1.0f, 32.0f, 2.0f, 156.0f));
}
