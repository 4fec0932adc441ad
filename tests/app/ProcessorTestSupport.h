#pragma once

#include "tests/support/OutputCapture.h"

#include "app/OrvaneAudioProcessor.h"
#include "tests/support/app/StandInPresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Fixtures and doubles for the audio processor's tests. Every test process
// gets its own application root: XDG_DATA_HOME points into a fresh temporary
// folder before any test runs, so the processor's folders, settings file and
// mapping file never touch the real home folder and parallel test processes
// never share files.
namespace proctest
{
// The processor's application root ($XDG_DATA_HOME/ZEK/Orvane-2).
juce::File applicationRoot();
juce::File settingsFile();

// Removes the settings and mapping files a previous test of this process left;
// the root folder exists afterwards.
void resetApplicationFiles();

struct ProcessorDeleter
{
    void operator() (OrvaneAudioProcessor* p) const;   // deletes an open editor first
};
using Processor = std::unique_ptr<OrvaneAudioProcessor, ProcessorDeleter>;

// A processor from createPluginFilter; hosted unless asked otherwise (the
// standalone one is made as the main window makes it).
Processor makeProcessor (bool standalone = false);

// The parameter index of a module parameter; fails the test when unknown.
int parameterIndex (int programType, int moduleType, int instance, const char* name);

// Renders `numSamples` through processBlock in blocks of `blockSize` with the
// events given (positions counted from the first sample rendered here).
struct TimedMidi
{
    int position;
    juce::MidiMessage message;
};

struct Rendered
{
    std::vector<float> channel0, channel1;
};

Rendered render (OrvaneAudioProcessor& processor, int numSamples, int blockSize,
                 const std::vector<TimedMidi>& events = {}, int numChannels = 2);

double rms (const std::vector<float>& x, std::size_t from, std::size_t to);
float peak (const std::vector<float>& x, std::size_t from, std::size_t to);
double dBFS (double level);

// The period of the strongest repetition of x[from, to) in samples, refined
// between lags (normalised autocorrelation).
double autocorrelationPeriod (const std::vector<float>& x, std::size_t from, std::size_t to,
                              double minPeriod, double maxPeriod);

//==============================================================================
// A host's play head: answers the position it is given and counts the asks.
class FakePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override;

    std::optional<PositionInfo> position;
    mutable std::atomic<int> asks { 0 };
};

// A host listening to the processor's parameter calls.
class HostRecorder : public juce::AudioProcessorListener
{
public:
    struct Event
    {
        enum Kind { changed, gestureBegin, gestureEnd } kind;
        int index;
        float value;
    };

    // Room for this many events is reserved, so recording on an audio thread
    // allocates nothing until then.
    explicit HostRecorder (std::size_t capacity = 65536) { log.reserve (capacity); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;

    std::vector<Event> events() const;
    void clear();

private:
    void add (Event e);
    mutable juce::SpinLock lock;
    std::vector<Event> log;
};

//==============================================================================
// The preset library double: the stand-in's sound, plus a log of the calls the
// processor makes. Installed with RecordingPresetLibrary::Install.
class RecordingPresetLibrary : public StandInPresetManager
{
public:
    explicit RecordingPresetLibrary (ZEKAudioProcessorInterface& processor);
    ~RecordingPresetLibrary() override;

    void rescan() override;
    bool writeStateXml (juce::XmlElement& element, bool& unsaved) override;
    void readStateXml (const juce::XmlElement& element, bool unsaved) override;
    void loadPresetByUid (const juce::String& uidText) override;

    // Calls in order, e.g. "rescan", "write", "read:<marker>:<unsaved>",
    // "uid:<text>"; the marker is the child's "marker" attribute.
    std::vector<std::string> calls;

    // What writeStateXml answers; with true it writes an "info" child and a
    // "marker" attribute and reports `unsavedAnswer`.
    bool hasCurrentPreset = true;
    bool unsavedAnswer = false;

    // Runs inside readStateXml, after the call is logged.
    std::function<void()> onRead;

    // The library of the processor made last, null when it is gone.
    static RecordingPresetLibrary* last;

    // Sets the factory for the life of the object.
    struct Install
    {
        Install();
        ~Install();
    };
};

//==============================================================================
using testsupport::StdoutCapture;
} // namespace proctest
