#include "gui/effects/OrvaneMasterFxSlot.h"

#include "gui/effects/OrvaneMasterFxPanels.h"

#include <iterator>

namespace
{
// The panel of each master effect with its mix and out parameters, in the
// slot's (and menu's) order: the order of the effect set's modules.
struct MasterPanel
{
    int moduleType;
    int mix, out;
    OrvaneModuleComponent* (*make) (ZEKEditorInterface* editor, int moduleId, int mixParameter, int outParameter);
};

template <typename Panel>
OrvaneModuleComponent* makeMasterPanel (ZEKEditorInterface* editor, int moduleId, int mixParameter, int outParameter)
{
    return new Panel (editor, moduleId, mixParameter, outParameter);
}

constexpr MasterPanel masterPanels[] = {
    { ModuleType::Phaser, PhaserParameter::InputMix, PhaserParameter::OutputVol, makeMasterPanel<PhaserModule> },
    { ModuleType::Reverb, ReverbParameter::InputMix, ReverbParameter::OutputVol, makeMasterPanel<ReverbModule> },
    { ModuleType::Echo, EchoParameter::InputMix, EchoParameter::OutputVol, makeMasterPanel<EchoModule> },
    { ModuleType::DoubleEcho, DoubleEchoParameter::InputMix, DoubleEchoParameter::OutputVol,
      makeMasterPanel<DoubleEchoModule> },
    { ModuleType::PingPongEcho, PingPongEchoParameter::InputMix, PingPongEchoParameter::OutputVol,
      makeMasterPanel<PingPongEchoModule> },
    { ModuleType::Chorus, ChorusParameter::InputMix, ChorusParameter::OutputVol, makeMasterPanel<ChorusModule> },
    { ModuleType::Panner, PannerParameter::InputMix, PannerParameter::OutputVol, makeMasterPanel<PannerModule> },
    { ModuleType::BucketDelay, BucketDelayParameter::InputMix, BucketDelayParameter::OutputVol,
      makeMasterPanel<BucketDelayModule> },
    { ModuleType::TubeDistortion, TubeDistortionParameter::InputMix, TubeDistortionParameter::OutputVol,
      makeMasterPanel<TubeDistortionModule> },
};

constexpr bool masterPanelsFollowTheSet() noexcept
{
    if (std::size (masterPanels) != static_cast<size_t> (OrvaneMasterFxModule::effectsPerSet))
        return false;
    for (int k = 0; k < OrvaneMasterFxModule::effectsPerSet; ++k)
        if (ModuleId::masterEffect (1, masterPanels[k].moduleType) != ModuleId::firstMasterEffect (1) + k)
            return false;
    return true;
}

static_assert (masterPanelsFollowTheSet(), "one panel per master effect, in the order of the set's modules");
} // namespace

// Not in the scrolling module area: no viewport listener.
OrvaneMasterFxSlot::OrvaneMasterFxSlot (ZEKEditorInterface* e, int id, int set)
    : ModuleSlot (e, nullptr, id, true, false)
{
    if (set < 0 || set > 2)
        return;

    for (const auto& panel : masterPanels)
    {
        const int module = ModuleId::masterEffect (set + 1, panel.moduleType);
        addModule (panel.make (e, module, getParameterIndex (module, panel.mix), getParameterIndex (module, panel.out)));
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
