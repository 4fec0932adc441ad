#pragma once

#include "engine/OrvaneSynthesizer.h"
#include "engine/OrvaneVoices.h"

#include <memory>
#include <vector>

class ModuleBase;

namespace enginetest
{
constexpr double deviceRate = 48000.0;
constexpr double engineRate = 2.0 * deviceRate;

// Stereo output of the render, one vector per side.
struct Stereo
{
    std::vector<float> left, right;
    std::size_t size() const noexcept { return left.size(); }
};

// A built engine at twice the 48 kHz device rate, reading wavetables from a
// folder that does not exist (the real application folders are never used).
class Engine
{
public:
    explicit Engine (double rate = engineRate);

    // An engine whose wavetable oscillators read the factory set, generated
    // into a temporary folder.
    static Engine withFactoryWavetables (double rate = engineRate);

    OrvaneSynthesizer& operator*() const noexcept { return *synth; }
    OrvaneSynthesizer* operator->() const noexcept { return synth.get(); }

    OrvaneSynthesizerVoice* voice (int index) const;
    OrvaneProgramVoice* programVoice() const;
    OrvaneEffectVoice* effectVoice() const;
    ModuleIdentifierBase* id (int moduleId) const { return synth->getModuleIdentifier (moduleId); }

    // The module of a module id in note voice `voiceIndex` (ids 0..43), in the
    // program voice (44..57) or in the effect voice (58..91).
    ModuleBase* module (int moduleId, int voiceIndex = 0) const;

    // Writes an engine setting (module 92) as a plain value.
    void setting (int index, float plain, float normalised = 0.0f) const;

    // Writes a parameter by its name, as the parameter store would: the plain
    // value comes from the catalogue's curve for `normalised`.
    void parameter (int moduleId, const char* name, float normalised) const;

    // Gives every parameter of every module its catalogue default, as a blank
    // sound would.
    void applyDefaults() const;

    // Writes a parameter's plain value directly.
    void plain (int moduleId, const char* name, float plainValue) const;

    void setActive (int moduleId, bool on) const { synth->setModuleActive (id (moduleId), on ? 1 : 0); }

    // Renders numSamples in calls of callSize samples and returns the output.
    Stereo render (int numSamples, int callSize = 32) const;

    std::unique_ptr<OrvaneSynthesizer> synth;

private:
    Engine (double rate, const juce::File& wavetables);
};

// The factory wavetable set, written once per test process into a temporary
// folder.
juce::File factoryWavetableFolder();

// The index of a parameter name within its module's config; -1 when absent.
int parameterIndex (int moduleId, const char* name);

// Measurements.
double rms (const std::vector<float>& x, std::size_t from = 0, std::size_t to = 0);
float peak (const std::vector<float>& x, std::size_t from = 0, std::size_t to = 0);
float largestStep (const std::vector<float>& x, std::size_t from = 0, std::size_t to = 0);

// Amplitude of the component at `frequency` (single-bin DFT over whole cycles).
double amplitudeAt (const std::vector<float>& x, double frequency, double rate, std::size_t from = 0);
} // namespace enginetest
