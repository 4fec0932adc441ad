/*
 * Finds the static group renderer for a module by testing its dynamic type against each class that
 * has a processGroup, returning the first match, or null when none matches. The caller then
 * renders several voices' modules of that type in one call through the returned pointer, or on
 * null processes each one alone.
 */
#include "dsp/ModuleGroups.h"

#include "dsp/AdsrEnvelope.h"
#include "dsp/AnalogOscillator.h"
#include "dsp/Filters.h"
#include "dsp/KeyboardFollow.h"
#include "dsp/NoiseFeedback.h"
#include "dsp/Routing.h"
#include "dsp/VPSOscillator.h"
#include "dsp/WavetableOscillator.h"

ModuleGroupProcess findModuleGroupProcess (const ModuleBase* module) noexcept
{
    // dynamic_cast also matches subclasses, so the order of the tests matters only for a class
    // derived from a listed one; a null module falls through every test to null.
    if (dynamic_cast<const SingleFilter*> (module) != nullptr)
        return &SingleFilter::processGroup;
    if (dynamic_cast<const DualFilter*> (module) != nullptr)
        return &DualFilter::processGroup;
    if (dynamic_cast<const MouthFilter*> (module) != nullptr)
        return &MouthFilter::processGroup;
    if (dynamic_cast<const PhaserFilter*> (module) != nullptr)
        return &PhaserFilter::processGroup;
    if (dynamic_cast<const WavetableOscillator*> (module) != nullptr)
        return &WavetableOscillator::processGroup;
    if (dynamic_cast<const VPSOscillator*> (module) != nullptr)
        return &VPSOscillator::processGroup;
    if (dynamic_cast<const AnalogOscillator*> (module) != nullptr)
        return &AnalogOscillator::processGroup;
    if (dynamic_cast<const AdsrEnvelope*> (module) != nullptr)
        return &AdsrEnvelope::processGroup;
    if (dynamic_cast<const KeyboardFollow*> (module) != nullptr)
        return &KeyboardFollow::processGroup;
    if (dynamic_cast<const Mixer*> (module) != nullptr)
        return &Mixer::processGroup;
    if (dynamic_cast<const Vca*> (module) != nullptr)
        return &Vca::processGroup;
    if (dynamic_cast<const Feedback*> (module) != nullptr)
        return &Feedback::processGroup;
    return nullptr;
}
