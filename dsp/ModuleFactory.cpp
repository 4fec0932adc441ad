// The one place where a module type becomes a DSP class.

#include "framework/ModuleFactory.h"
#include "framework/ModuleNames.h"

#include "dsp/Delays.h"
#include "dsp/Distortions.h"
#include "dsp/Filters.h"
#include "dsp/ModulationEffects.h"
#include "dsp/Modulators.h"
#include "dsp/Oscillators.h"
#include "dsp/Reverb.h"
#include "dsp/Routing.h"

namespace
{
// Returns a new module of the class for moduleType, owned by the caller, or null for a type with
// no class here.
ModuleBase* createModuleOfType (int32_t moduleType)
{
    switch (moduleType)
    {
        case ModuleType::KeyboardFollow: return new KeyboardFollow();
        case ModuleType::InputBus: return new InputBus();
        case ModuleType::OutputBus: return new OutputBus();
        case ModuleType::Mixer: return new Mixer();
        case ModuleType::StereoMixer: return new StereoMixer();
        case ModuleType::AdsrEnvelope: return new AdsrEnvelope();
        case ModuleType::WavetableOscillator: return new WavetableOscillator();
        case ModuleType::AnalogOscillator: return new AnalogOscillator();
        case ModuleType::Noise: return new Noise();
        case ModuleType::Feedback: return new Feedback();
        case ModuleType::MouthFilter: return new MouthFilter();
        case ModuleType::FuzzDistortion: return new FuzzDistortion();
        case ModuleType::OverDrive: return new OverDrive();
        case ModuleType::ParamEq: return new ParamEq();
        case ModuleType::PhaserFilter: return new PhaserFilter();
        case ModuleType::Crusher: return new Crusher();
        case ModuleType::RingMod: return new RingMod();
        case ModuleType::ShelvingEq: return new ShelvingEq();
        case ModuleType::SingleFilter: return new SingleFilter();
        case ModuleType::DualFilter: return new DualFilter();
        case ModuleType::Vca: return new Vca();
        case ModuleType::Sequencer: return new Sequencer();
        case ModuleType::WavetableLfo: return new WavetableLfo();
        case ModuleType::Phaser: return new Phaser();
        case ModuleType::Reverb: return new ZEKReverb::Reverb();
        case ModuleType::Echo: return new Echo();
        case ModuleType::DoubleEcho: return new DoubleEcho();
        case ModuleType::PingPongEcho: return new PingPongEcho();
        case ModuleType::Chorus: return new Chorus();
        case ModuleType::StereoBypass: return new StereoBypass();
        case ModuleType::MonoBypass: return new MonoBypass();
        case ModuleType::Panner: return new Panner();
        case ModuleType::VPSOscillator: return new VPSOscillator();
        case ModuleType::BucketDelay: return new BucketDelay();
        case ModuleType::TubeDistortion: return new TubeDistortion();
        // A null here makes createModule return null before it touches the counter.
        default: return nullptr;   // the 16 types without a module class
    }
}
} // namespace

// Returns null, with the counter unchanged, when counter is null or the type has no class;
// otherwise it numbers the creation and sets the module's detune spread from that number.
ModuleBase* createModule (ModuleCreationCounter* counter, int32_t moduleType)
{
    if (counter == nullptr)
        return nullptr;

    auto* module = createModuleOfType (moduleType);
    if (module == nullptr)
        return nullptr;

    // The spread depends only on the position in the sequence of creations;
    // the table repeats every 32 entries, so wrapping at its size keeps the
    // pattern for a counter used beyond 2048 creations.
    const auto n = counter->numCreated;
    // Incremented in unsigned arithmetic, so past the largest int32_t the count wraps instead of
    // overflowing a signed int.
    counter->numCreated = static_cast<int32_t> (static_cast<uint32_t> (n) + 1u);
    // The count is read back as unsigned before the modulo, so a wrapped negative count still
    // lands inside the table; creation 3 and creation size + 3 get the same entry.
    module->detuneSpread = DetuneSpreadTable[static_cast<uint32_t> (n) % DetuneSpreadTable.size()];
    return module;
}
