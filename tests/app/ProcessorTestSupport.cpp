/*
 * Gives the processor tests an application root of their own, plus helpers to build the processor,
 * drive it and measure what it renders. A global gtest environment points XDG_DATA_HOME at a
 * temporary folder before the first test. applicationRoot, settingsFile and resetApplicationFiles
 * read that variable on each call, so they rely on the environment having run. makeProcessor
 * builds through createPluginFilter and hands the result to a deleter that removes any open editor
 * before the processor. render collects two channels, which rms, peak, dBFS and
 * autocorrelationPeriod then measure. FakePlayHead, HostRecorder and RecordingPresetLibrary play
 * the host and the preset library and record what the processor asks of them.
 */
#include "tests/app/ProcessorTestSupport.h"

#include "framework/ParameterLayout.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace proctest
{
namespace
{
// The per-process application root. It is set up before the first test, so
// it is in place before anything asks the folders for their root.
class ApplicationRootEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The folder lives until TearDown; setenv with overwrite 1 replaces any XDG_DATA_HOME the
        // test runner inherited.
        folder = std::make_unique<testsupport::TempFolder>();
        ::setenv ("XDG_DATA_HOME", folder->getFile().getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override { folder.reset(); }

private:
    std::unique_ptr<testsupport::TempFolder> folder;
};

// gtest owns the registered environment; the pointer is kept only so the registration runs during
// static initialisation.
[[maybe_unused]] auto* const rootEnvironment = ::testing::AddGlobalTestEnvironment (new ApplicationRootEnvironment());
} // namespace

juce::File applicationRoot()
{
    // Read on every call, not cached, so the path always follows the variable the environment set.
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    return juce::File (dataHome).getChildFile ("ZEK").getChildFile ("Orvane-2");
}

juce::File settingsFile()
{
    return applicationRoot().getChildFile ("settings.xml");
}

void resetApplicationFiles()
{
    // The root is made first, so later writes of the settings or mapping file have a folder to
    // land in.
    applicationRoot().createDirectory();
    settingsFile().deleteFile();
    applicationRoot().getChildFile ("CCMapping.ccm").deleteFile();
}

void ProcessorDeleter::operator() (OrvaneAudioProcessor* p) const
{
    if (p == nullptr)
        return;
    // An editor that is still open is deleted before the processor it was made for.
    if (auto* editor = p->getActiveEditor())
        delete editor;
    delete p;
}

Processor makeProcessor (bool standalone)
{
    // The wrapper type applies only to the next creation and is reset straight after, so later
    // processors are made as hosted.
    if (standalone)
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto* made = createPluginFilter();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    // A filter that is not an OrvaneAudioProcessor casts to null, and the deleter then ignores it.
    return Processor (dynamic_cast<OrvaneAudioProcessor*> (made));
}

int parameterIndex (int programType, int moduleType, int instance, const char* name)
{
    const int index = getGlobalParameterIndex (programType, moduleType, instance, name);
    // EXPECT rather than ASSERT: the test is marked failed but carries on with the negative index.
    EXPECT_GE (index, 0) << name;
    return index;
}

Rendered render (OrvaneAudioProcessor& processor, int numSamples, int blockSize,
                 const std::vector<TimedMidi>& events, int numChannels)
{
    Rendered out;
    out.channel0.reserve (static_cast<std::size_t> (numSamples));
    out.channel1.reserve (static_cast<std::size_t> (numSamples));

    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int n = std::min (blockSize, numSamples - start);
        // avoidReallocating keeps the last, shorter block in the memory allocated for blockSize,
        // with no allocation around processBlock.
        buffer.setSize (numChannels, n, false, false, true);
        // Input is filled with 9, so any sample the processor does not overwrite stands out in the
        // output.
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 9.0f, n);

        midi.clear();
        // Positions are counted from the first rendered sample; with blockSize 512, an event at
        // 700 lands in the block at 512 with offset 188. Events outside [0, numSamples) are
        // dropped.
        for (const auto& e : events)
            if (e.position >= start && e.position < start + n)
                midi.addEvent (e.message, e.position - start);

        processor.processBlock (buffer, midi);

        for (int i = 0; i < n; ++i)
        {
            out.channel0.push_back (buffer.getSample (0, i));
            // A mono render gives a channel1 of zeros of the same length.
            out.channel1.push_back (numChannels > 1 ? buffer.getSample (1, i) : 0.0f);
        }
    }
    return out;
}

double rms (const std::vector<float>& x, std::size_t from, std::size_t to)
{
    // The end is clamped to the data, and an empty range gives 0.
    to = std::min (to, x.size());
    if (to <= from)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return std::sqrt (sum / static_cast<double> (to - from));
}

float peak (const std::vector<float>& x, std::size_t from, std::size_t to)
{
    to = std::min (to, x.size());
    float p = 0.0f;
    for (std::size_t i = from; i < to; ++i)
        p = std::max (p, std::abs (x[i]));
    return p;
}

double dBFS (double level)
{
    // The floor keeps silence finite: a level of 0 gives 20·log10(1e-12) = −240 dB.
    return 20.0 * std::log10 (std::max (level, 1.0e-12));
}

double autocorrelationPeriod (const std::vector<float>& x, std::size_t from, std::size_t to,
                              double minPeriod, double maxPeriod)
{
    // Requires to − from > hi, or n wraps. For periods 99.5 to 100.2, the lags searched are 99 to
    // 102.
    const int lo = static_cast<int> (std::floor (minPeriod));
    const int hi = static_cast<int> (std::ceil (maxPeriod)) + 1;
    const std::size_t n = to - from - static_cast<std::size_t> (hi);

    const auto correlation = [&] (int lag)
    {
        double sum = 0.0, energyA = 0.0, energyB = 0.0;
        for (std::size_t i = 0; i < n; ++i)
        {
            const double a = x[from + i];
            const double b = x[from + i + static_cast<std::size_t> (lag)];
            sum += a * b;
            energyA += a * a;
            energyB += b * b;
        }
        return sum / std::sqrt (std::max (energyA * energyB, 1.0e-30));
    };

    int best = lo;
    // Normalised correlation stays within [−1, 1], so the first lag always wins; on ties the
    // smaller lag is kept.
    double bestValue = -2.0;
    for (int lag = lo; lag <= hi; ++lag)
    {
        const double r = correlation (lag);
        if (r > bestValue)
        {
            bestValue = r;
            best = lag;
        }
    }

    // Parabola through the peak and its neighbours.
    const double left = correlation (best - 1), right = correlation (best + 1);
    const double denominator = left - 2.0 * bestValue + right;
    // Example: left 0.8, peak 1.0, right 0.9 give denominator −0.3 and offset 0.167, so the period
    // is best + 0.167.
    const double offset = denominator != 0.0 ? 0.5 * (left - right) / denominator : 0.0;
    return best + offset;
}

//==============================================================================
juce::Optional<juce::AudioPlayHead::PositionInfo> FakePlayHead::getPosition() const
{
    // The counter is atomic and mutable because const getPosition may be asked from the audio
    // thread.
    ++asks;
    if (position.has_value())
        return *position;
    return juce::nullopt;
}

void HostRecorder::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value)
{
    add ({ Event::changed, index, value });
}

void HostRecorder::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    add ({ Event::gestureBegin, index, 0.0f });
}

void HostRecorder::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    add ({ Event::gestureEnd, index, 0.0f });
}

void HostRecorder::add (Event e)
{
    // Listener calls may arrive on the audio thread while the test reads, so every touch of the
    // log takes the spin lock; events returns a copy.
    const juce::SpinLock::ScopedLockType sl (lock);
    log.push_back (e);
}

std::vector<HostRecorder::Event> HostRecorder::events() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return log;
}

void HostRecorder::clear()
{
    const juce::SpinLock::ScopedLockType sl (lock);
    log.clear();   // keeps the reserved room
}

//==============================================================================
RecordingPresetLibrary* RecordingPresetLibrary::last = nullptr;

RecordingPresetLibrary::RecordingPresetLibrary (ZEKAudioProcessorInterface& processor)
    : StandInPresetManager (processor)
{
    last = this;
}

RecordingPresetLibrary::~RecordingPresetLibrary()
{
    // Cleared only if still pointing here, so destroying an older library leaves a newer one's
    // pointer intact.
    if (last == this)
        last = nullptr;
}

void RecordingPresetLibrary::rescan()
{
    calls.push_back ("rescan");
    StandInPresetManager::rescan();
}

bool RecordingPresetLibrary::writeStateXml (juce::XmlElement& element, bool& unsaved)
{
    calls.push_back ("write");
    // With no current preset, the call is logged but nothing is written and unsaved is left as
    // passed.
    if (! hasCurrentPreset)
        return false;

    StandInPresetManager::writeStateXml (element, unsaved);
    element.setAttribute ("marker", "written");
    unsaved = unsavedAnswer;
    return true;
}

void RecordingPresetLibrary::readStateXml (const juce::XmlElement& element, bool unsaved)
{
    calls.push_back ("read:" + element.getStringAttribute ("marker").toStdString() + ":" + (unsaved ? "1" : "0"));
    if (onRead)
        onRead();
}

void RecordingPresetLibrary::loadPresetByUid (const juce::String& uidText)
{
    // Logs the uid and loads nothing.
    calls.push_back ("uid:" + uidText.toStdString());
}

RecordingPresetLibrary::Install::Install()
{
    OrvaneAudioProcessor::setPresetLibraryFactory ([] (ZEKAudioProcessorInterface& processor) -> ZEKPresetManagerInterface*
                                                   { return new RecordingPresetLibrary (processor); });
}

RecordingPresetLibrary::Install::~Install()
{
    // Hands the factory back by calling StandInPresetManager::install.
    StandInPresetManager::install();
}
} // namespace proctest
