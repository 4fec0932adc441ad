#pragma once

#include "tests/app/standalone/StandalonePeers.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The fixture of the end-to-end tests: a window program (the application, or
// a test program built like it) as a child process on a JACK dummy server of
// the test's own, with a JACK recorder on its ports, a home and data folder
// and a /var/tmp (its single-instance lock) of its own, and keys and pointer
// moves sent through XTEST with xdotool.
// It needs JUCE and GoogleTest, which the peers of StandalonePeers.h do not.
namespace standalonetest
{
void sleepMs (int ms);

// The blank sound's normalised "Release" of envelope 1.
constexpr float blankRelease = 0.343f;

// Envelope 1's release time in seconds for the blank sound, from the catalogue.
double blankReleaseSeconds();

// The equal-tempered frequency of a MIDI note (note 60 at 261.62 Hz).
double noteFrequency (int note);

// The keys of the preferences file as stored: the "val" attribute, or the
// element JUCE keeps an XML value as.
struct StoredValue
{
    juce::String text;
    std::unique_ptr<juce::XmlElement> element;
};
std::map<juce::String, StoredValue> readPreferences (const juce::File& file);

// The "Orvane_Preset" child of the processor state the application stored
// in its preferences at shutdown, with the state's unsaved flag; null when
// there is none.
std::unique_ptr<juce::XmlElement> storedPreset (const juce::File& preferences, bool& unsaved);

// Envelope 1 of a preset document, or null.
const juce::XmlElement* firstEnvelope (const juce::XmlElement& preset);

// A preset file holding its info and envelope 1's attack.
void writePresetFile (const juce::File& file, const juce::String& uid, double attack);

// The blank preset's document (resources/presets/BlankPreset.xml) with its
// own name (the file's) and UID, changed by `edit`, written as a preset file.
void writeBlankBasedPreset (const juce::File& file, const juce::String& uid,
                            const std::function<void (juce::XmlElement&)>& edit);

// Edits of such a document: a slot's kind and state, and one value of a
// module (name and number as the preset names them).
void setSlot (juce::XmlElement& document, const juce::String& name, const juce::String& kind, bool on);
void setModuleValue (juce::XmlElement& document, const juce::String& name, int number, const juce::String& key,
                     double value);

// A key pressed or released through XTEST from this process, for keys whose
// moment is measured: xdotool is a program to start first, which takes a few
// hundred milliseconds on a loaded machine. Names as xdotool takes them ("s",
// "shift", "Return"); false when the display or the name is unknown.
bool pressKey (const std::string& name);
bool releaseKey (const std::string& name);

// A stretch of the recording a take is judged on.
struct Span
{
    int64_t from, to;
};

// How often a take is made before the test gives up on the machine.
constexpr int maxTakes = 4;

// Runs `take` (which plays and returns the span it is to be judged on) again
// while an xrun may have hit that span, at most `tries` times: an xrun drops
// or repeats a period, and a take it spoilt says nothing about the program.
// True once a take was clean; false after the failure "no xrun-free take in
// N tries" when none was. Each take it repeats is told on standard output.
bool takeWithoutXruns (JackRecorder& recorder, int tries, const std::function<Span()>& take);

// The program under test and what tells that it is up.
struct WindowProgram
{
    std::string path;
    // Its window is ready once it is at least this tall (the editor's height
    // below the menu bar).
    int minimumWindowHeight = 682;
};

class EndToEndFixture : public ::testing::Test
{
protected:
    // How many pixels of an area differ by more than 16 in a channel.
    static int differing (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area);

    explicit EndToEndFixture (WindowProgram programToRun) : program (std::move (programToRun)) {}

    // The application's JACK ports (the window programs all run as "Orvane2").
    static constexpr const char* port1 = "Orvane2:out_1";
    static constexpr const char* port2 = "Orvane2:out_2";

    void SetUp() override;
    void TearDown() override;

    juce::File settingsFile() const { return root / "data/ZEK/Orvane-2/settings.xml"; }
    juce::File preferencesFile() const { return root / "home/.config/Orvane2/Orvane2.settings"; }

    // The JACK device "system" at 48 kHz and 256 frames.
    void seedPreferences();

    // The program's command line, through the launcher.
    std::vector<std::string> programCommand() const;

    // Starts the program, without waiting.
    Process& startApplication();

    // Starts the program and waits for its window and its JACK ports; the
    // window id, or empty.
    std::string startAndWait();

    // Waits while another program holds the single-instance lock this
    // test's program takes; false when one still does at the deadline.
    bool noOtherInstance (int timeoutMs) const { return waitUntilNoOtherInstance (lockFolder, timeoutMs); }

    // Starts the program and asks `up` every `stepMs` whether it is up, for
    // up to three minutes. A program that quit at once as the second instance
    // (where it shares the machine's single-instance lock, another test
    // run's took it after SetUp looked) is started again once that one has
    // gone. False when it did not come up, with a failure that says whether
    // it ended, how, or still runs.
    bool startUntilUp (const std::function<bool()>& up, int stepMs);

    // The stacks of a running program's threads, for a failure message;
    // empty without gdb.
    static std::string threadStacks (Process& process);

    void focus (const std::string& window);

    // SIGINT; the exit code.
    int quit (Process& process);

    // The first sound from a position on, waited for up to `seconds` of
    // wall-clock time; -1 when none came.
    int64_t waitForSound (int64_t from, double seconds);

    // Seeds the preferences, starts the program and waits for its window
    // (its id into `window`) and ports, starts the recorder, focuses the
    // window and warms up. Fails the test when a step fails: call it inside
    // ASSERT_NO_FATAL_FAILURE.
    void startPlaying (std::string& window);

    // The program finishes its start-up on the message thread after its
    // window shows (the first sound's queued messages, the editor's first
    // paint). A key that sounds shows it is done, so the keys that are
    // measured meet a program that is idle.
    void warmUp();

    // Positions in the recording, read just before the key events are sent.
    struct Played
    {
        int64_t keyDown, keyUp;
        bool clean = true;   // false: no take was free of xruns (the test has failed so)
    };

    // Presses the keys in order (xdotool names, e.g. { "shift", "s" }), holds
    // them 400 ms, releases them in reverse order and waits out the release;
    // again while an xrun hit the take (takeWithoutXruns), from 100 ms before
    // the keys to the end of the release.
    Played play (const std::vector<std::string>& keys);

    // One such take.
    Played playOnce (const std::vector<std::string>& keys);

    // Runs a take as takeWithoutXruns does, on this fixture's recorder.
    bool takeWithoutXruns (const std::function<Span()>& take) { return standalonetest::takeWithoutXruns (*recorder, maxTakes, take); }

    // Presses and releases a key, or keys joined by "+" ("ctrl+a"); the
    // program handles it before any key or pointer event sent after it.
    void tap (const std::string& keys);

    // Waits until the recording reaches `seconds` past a position.
    void waitForRecording (int64_t from, double seconds);

    // Waits until `seconds` more have been recorded; the position it started at.
    int64_t recordFor (double seconds);

    int64_t frames (double seconds) const { return (int64_t) (seconds * rate); }

    // Both output channels as one signal (the louder sample of each frame).
    std::vector<float> recording() const;

    // The checks of one sounding key: silence before it, an onset within
    // 100 ms, the pitch of the note, a level above -40 dBFS while held, and
    // a falling level that is below -60 dBFS once the release time has passed.
    // A take that was not clean is not judged.
    void expectNote (const Played& played, int note);

    void expectSilence (const Played& played);

    // Presses 's' and, once it sounds, waits `settle` seconds more; the
    // onset, or -1 when it did not sound within 10 s.
    int64_t holdKey (double settle);

    // Where a held note dropped: the first stretch of `step` frames in
    // [from, to) whose level (RMS, or the peak with `byPeak`) is at or below
    // -40 dBFS, or -1 when the note kept sounding.
    int64_t firstDrop (const std::vector<float>& x, int64_t from, int64_t to, int64_t step, bool byPeak = false) const;

    WindowProgram program;
    testsupport::TempFolder root;
    // What the program is started through (ownVarTmpCommand), and the folder
    // its single-instance lock is kept in.
    std::vector<std::string> launcher;
    std::string lockFolder;
    std::unique_ptr<JackDummyServer> server;
    std::unique_ptr<JackRecorder> recorder;
    std::vector<std::unique_ptr<Process>> applications;
    int numStarted = 0;
    juce::File lastApplicationLog;   // where the last started one writes
    double releaseSeconds = 0.0;
    double rate = 0.0;
};
} // namespace standalonetest
