/*
 * Implements the test engine harness and its signal measurements. A harness builds an
 * OrvaneSynthesizer, points it at a wavetable folder, initialises it, sets the rate and runs the
 * first arpeggiator tick. Accessors cast voices to their concrete types and map a module id to the
 * voice holding it. Parameter writers look a name up in the module's parameter list and, where the
 * catalogue has a row, turn a normalised value into a plain one through its curve. render feeds
 * the synthesizer in fixed slices, and the measurements read sample ranges from the result.
 */
#include "tests/engine/EngineTestSupport.h"

#include "catalogue/OrvaneParameterInfo.h"
#include "framework/ModuleBase.h"
#include "framework/ModuleIdTable.h"
#include "framework/ModuleParameterNames.h"
#include "framework/ParameterCurve.h"
#include "framework/ParameterLayout.h"
#include "tests/support/FactoryWavetableCopy.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace enginetest
{
// The default folder under the temp directory is never created, so no wavetables load.
Engine::Engine (double rate)
    : Engine (rate, juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvane-engine-test-no-wavetables"))
{
}

// The folder is set before initialise and the rate after it.
Engine::Engine (double rate, const juce::File& wavetables) : synth (std::make_unique<OrvaneSynthesizer>())
{
    synth->setWavetablesFolder (wavetables);
    synth->initialise();
    synth->setSampleRate (rate);

    // The arpeggiator's first tick runs its enable change, which stops every
    // voice: run it now, as the first audio slice would before any key.
    synth->getArpeggiator()->processTick();
}

Engine Engine::withFactoryWavetables (double rate)
{
    return Engine (rate, factoryWavetableFolder());
}

juce::File factoryWavetableFolder()
{
    // Static locals write the factory set once per process; later calls return the same folder,
    // and a failed write is reported through EXPECT_TRUE when it first happens.
    static testsupport::TempFolder folder;
    static const bool written = []
    {
        juce::String error;
        const bool ok = testsupport::writeFactoryWavetables (folder.getFile(), error);
        EXPECT_TRUE (ok) << error;
        return ok;
    }();
    juce::ignoreUnused (written);
    return folder.getFile();
}

OrvaneSynthesizerVoice* Engine::voice (int index) const
{
    return static_cast<OrvaneSynthesizerVoice*> (synth->getNoteVoice (index));
}

OrvaneProgramVoice* Engine::programVoice() const
{
    return static_cast<OrvaneProgramVoice*> (synth->getProgramVoice());
}

OrvaneEffectVoice* Engine::effectVoice() const
{
    return static_cast<OrvaneEffectVoice*> (synth->getEffectVoice());
}

// Program ids are offset by 44 and effect ids by 58; the voice index is used only for note ids,
// and any other program type gives null.
ModuleBase* Engine::module (int moduleId, int voiceIndex) const
{
    switch (getProgramTypeOfModuleId (moduleId))
    {
        case 0: return voice (voiceIndex)->getModule (moduleId);
        case 1: return programVoice()->getModule (moduleId - 44);
        case 2: return effectVoice()->getModule (moduleId - 58);
        default: return nullptr;
    }
}

void Engine::setting (int index, float plainValue, float normalised) const
{
    // Settings are module 92 with program type 3; the synthesizer takes the normalised value
    // before the plain one.
    synth->setParameter (92, index, 3, normalised, plainValue);
}

// Linear search of the module type's parameter names; the first exact match wins, otherwise -1.
int parameterIndex (int moduleId, const char* name)
{
    const int type = getModuleTypeOfModuleId (moduleId);
    for (int i = 0; i < getModuleParameterCount (type); ++i)
        if (std::strcmp (getModuleParameterNameText (type, i), name) == 0)
            return i;
    return -1;
}

void Engine::parameter (int moduleId, const char* name, float normalised) const
{
    const int index = parameterIndex (moduleId, name);
    // On failure ASSERT_GE returns from this helper only, skipping the write.
    ASSERT_GE (index, 0) << name;

    float plainValue = normalised;
    // When the id and index have no catalogue row, or its info cannot be read, the plain value
    // stays equal to the normalised one.
    const int row = getParameterIndex (moduleId, index);
    ParameterInfo info;
    if (row >= 0 && OrvaneParameterInfo().getParameterInfo (row, &info) == 0)
        plainValue = mapParameterCurve (info, normalised);

    synth->setParameter (moduleId, index, getProgramTypeOfModuleId (moduleId), normalised, plainValue);
}

void Engine::applyDefaults() const
{
    // Rows the catalogue cannot describe are skipped; every other row gets its default and that
    // default mapped through its curve.
    const OrvaneParameterInfo table;
    for (int row = 0; row < numParameters; ++row)
    {
        ParameterInfo info;
        if (table.getParameterInfo (row, &info) != 0)
            continue;
        synth->setParameter (info.moduleId, info.indexInModule, info.programType, info.defaultValue,
                             mapParameterCurve (info, info.defaultValue));
    }
}

void Engine::plain (int moduleId, const char* name, float plainValue) const
{
    const int index = parameterIndex (moduleId, name);
    ASSERT_GE (index, 0) << name;
    // The normalised value is written as 0.
    synth->setParameter (moduleId, index, getProgramTypeOfModuleId (moduleId), 0.0f, plainValue);
}

Stereo Engine::render (int numSamples, int callSize) const
{
    Stereo out;
    out.left.resize (static_cast<std::size_t> (numSamples));
    out.right.resize (static_cast<std::size_t> (numSamples));

    // The last call takes what is left: 100 samples in calls of 32 run as 32, 32, 32 and 4.
    for (int done = 0; done < numSamples;)
    {
        const int n = std::min (callSize, numSamples - done);
        // Each call writes straight into the output at the current offset.
        float* channels[2] = { out.left.data() + done, out.right.data() + done };
        synth->render (channels, n);
        done += n;
    }
    return out;
}

//==============================================================================
namespace
{
// A `to` of 0 means the end of the vector; other values are clamped to its size.
std::size_t endOf (const std::vector<float>& x, std::size_t to)
{
    return to == 0 ? x.size() : std::min (to, x.size());
}
} // namespace

double rms (const std::vector<float>& x, std::size_t from, std::size_t to)
{
    to = endOf (x, to);
    // An empty or reversed range gives 0 instead of dividing by zero.
    if (to <= from)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return std::sqrt (sum / static_cast<double> (to - from));
}

float peak (const std::vector<float>& x, std::size_t from, std::size_t to)
{
    to = endOf (x, to);
    float p = 0.0f;
    for (std::size_t i = from; i < to; ++i)
        p = std::max (p, std::abs (x[i]));
    return p;
}

float largestStep (const std::vector<float>& x, std::size_t from, std::size_t to)
{
    to = endOf (x, to);
    float step = 0.0f;
    // Starting at 1 or more keeps x[i - 1] inside the vector.
    for (std::size_t i = std::max<std::size_t> (from, 1); i < to; ++i)
        step = std::max (step, std::abs (x[i] - x[i - 1]));
    return step;
}

double amplitudeAt (const std::vector<float>& x, double frequency, double rate, std::size_t from)
{
    // Only whole cycles are used: at 96000 Hz a 1000 Hz tone has a 96-sample period, so 1000
    // samples give 10 cycles and 960 samples.
    const double period = rate / frequency;
    const auto cycles = std::floor (static_cast<double> (x.size() - from) / period);
    const auto length = static_cast<std::size_t> (cycles * period);
    if (length == 0)
        return 0.0;

    double re = 0.0, im = 0.0;
    const double w = 2.0 * juce::MathConstants<double>::pi * frequency / rate;
    for (std::size_t i = 0; i < length; ++i)
    {
        re += x[from + i] * std::cos (w * static_cast<double> (i));
        im += x[from + i] * std::sin (w * static_cast<double> (i));
    }
    // Scaling the bin magnitude by 2 / length gives the peak amplitude of a sine at that
    // frequency.
    return 2.0 * std::sqrt (re * re + im * im) / static_cast<double> (length);
}
} // namespace enginetest
