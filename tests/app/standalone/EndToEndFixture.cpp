/*
 * Supports the standalone end-to-end tests: it fakes X key events through XTest, reads the
 * preferences file and the preset stored in it, and writes preset files. It also holds the
 * fixture's life cycle. SetUp checks the tools, gives the test its own home, data and config
 * folders, a dummy JACK server and a 48 kHz recorder. startPlaying seeds the preferences, starts
 * the application until its window and JACK ports appear, starts recording, focuses the window and
 * plays a warm-up note. play records key presses, retaking any take an xrun spoils, and expectNote
 * and expectSilence judge the recording. TearDown interrupts the applications, turns key repeat
 * back on and prints the logs of a failed test.
 */
#include "tests/app/standalone/EndToEndFixture.h"

#include "app/standalone/OrvaneStandaloneWindowApplication.h"
#include "catalogue/OrvaneParameterInfo.h"
#include "framework/ModuleNames.h"
#include "framework/ParameterCurve.h"
#include "framework/ParameterLayout.h"
#include "framework/XmlBlob.h"
#include "tests/app/standalone/PreferencesFiles.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#undef Bool
#undef Status
#undef KeyPress

#include <signal.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace standalonetest
{
// Blocks the calling thread; used between polls of the recorder and for the length of a key tap.
void sleepMs (int ms)
{
    std::this_thread::sleep_for (std::chrono::milliseconds (ms));
}

namespace end_to_end_fixture
{
// Sends one key press (down true) or release for a keysym name such as "s" or "Return", or a
// modifier alias; false when there is no X display or the name has no keycode on it.
bool fakeKey (const std::string& name, bool down)
{
    // One connection for the process, so the keys go out in the order they are sent.
    static Display* const display = XOpenDisplay (nullptr);
    // The connection is static, so a failed open is never retried: every later call returns false.
    if (display == nullptr)
        return false;

    static const std::map<std::string, std::string> aliases { { "shift", "Shift_L" }, { "ctrl", "Control_L" },
                                                              { "alt", "Alt_L" },     { "super", "Super_L" },
                                                              { "meta", "Meta_L" } };
    // The aliases let tap's "ctrl+a" send Control_L; any other name is taken as a keysym name as
    // it stands.
    const auto alias = aliases.find (name);
    const auto keysym = XStringToKeysym ((alias != aliases.end() ? alias->second : name).c_str());
    const auto keycode = keysym != NoSymbol ? XKeysymToKeycode (display, keysym) : 0;
    if (keycode == 0)
        return false;

    XTestFakeKeyEvent (display, keycode, down ? True : False, CurrentTime);
    // XSync returns once the server has processed the fake event, so a press sent here comes
    // before any xdotool command run afterwards.
    XSync (display, False);
    return true;
}
} // namespace end_to_end_fixture

bool pressKey (const std::string& name)
{
    return end_to_end_fixture::fakeKey (name, true);
}

bool releaseKey (const std::string& name)
{
    return end_to_end_fixture::fakeKey (name, false);
}

// Runs `take` up to `tries` times and returns true after the first take whose span of the
// recording holds no xrun; after the last spoilt take, or with tries 0, it adds a non-fatal
// failure and returns false.
bool takeWithoutXruns (JackRecorder& recorder, int tries, const std::function<Span()>& take)
{
    const double rate = recorder.getSampleRate();
    for (int t = 1; t <= tries; ++t)
    {
        const auto span = take();
        // A hit at the span's end shows with the next period.
        pollUntil ([&] { return recorder.numRecorded() > span.to; }, 30000, 10);
        if (! recorder.xrunHit (span.from, span.to))
            return true;
        std::printf ("take %d of %d spoilt by an xrun (%.2f s to %.2f s of the recording)%s\n", t, tries,
                     (double) span.from / rate, (double) span.to / rate, t < tries ? ", again" : "");
        std::fflush (stdout);
    }
    ADD_FAILURE() << "no xrun-free take in " << tries << " tries";
    return false;
}

// Looks up Voice AdsrEnvelope 1's Release in the global parameter table and maps blankRelease
// through its curve; the fixture uses the result as the release time in seconds. Returns -1 when
// the parameter is not found, which SetUp rejects.
double blankReleaseSeconds()
{
    const int index = getGlobalParameterIndex (ProgramType::Voice, ModuleType::AdsrEnvelope, 1, "Release");
    if (index < 0)
        return -1.0;

    OrvaneParameterInfo table;
    ParameterInfo info;
    table.getParameterInfo (index, &info);
    return mapParameterCurve (info, blankRelease);
}

// Equal temperament from 261.62 Hz at note 60: note 69 gives 261.62 · 2^(9/12) ≈ 440.0 Hz, and
// note 48 gives about 130.81 Hz.
double noteFrequency (int note)
{
    return 261.62 * std::pow (2.0, (note - 60) / 12.0);
}

// Maps each VALUE element's name to its "val" text and a copy of its first child element, if it
// has one; a later duplicate name overwrites an earlier one, and a file that does not parse gives
// an empty map.
std::map<juce::String, StoredValue> readPreferences (const juce::File& file)
{
    std::map<juce::String, StoredValue> values;
    if (auto root = juce::parseXML (file))
    {
        for (auto* value : root->getChildWithTagNameIterator ("VALUE"))
        {
            StoredValue stored;
            stored.text = value->getStringAttribute ("val");
            if (auto* child = value->getFirstChildElement())
                stored.element = std::make_unique<juce::XmlElement> (*child);
            values[value->getStringAttribute ("name")] = std::move (stored);
        }
    }
    return values;
}

// The preset kept in the preferences' filterState: base64 text, then an XML blob whose root must
// be "stateinfo". `unsaved` is set only when the blob gets that far, and is true only for
// currentprogramunsaved="1". Returns a copy of the Orvane_Preset child, or null at any failed
// step.
std::unique_ptr<juce::XmlElement> storedPreset (const juce::File& preferences, bool& unsaved)
{
    const auto values = readPreferences (preferences);
    if (! values.count ("filterState"))
        return nullptr;

    juce::MemoryBlock block;
    if (! block.fromBase64Encoding (values.at ("filterState").text))
        return nullptr;
    const auto state = readXmlBlob (block.getData(), (int) block.getSize());
    if (state == nullptr || state->getTagName() != "stateinfo")
        return nullptr;

    unsaved = state->getIntAttribute ("currentprogramunsaved", -1) == 1;
    if (auto* preset = state->getChildByName ("Orvane_Preset"))
        return std::make_unique<juce::XmlElement> (*preset);
    return nullptr;
}

// The first module element naming Voice AdsrEnvelope 1; the pointer belongs to `preset` and is
// null when there is none.
const juce::XmlElement* firstEnvelope (const juce::XmlElement& preset)
{
    for (auto* module : preset.getChildWithTagNameIterator ("module"))
        if (module->getStringAttribute ("name") == "AdsrEnvelope" && module->getStringAttribute ("type") == "Voice"
            && module->getIntAttribute ("number") == 1)
            return module;
    return nullptr;
}

// A minimal preset with an info element (its name taken from the file name, its UID and version)
// and one envelope module with the given Attack, written as an XML blob. Its ASSERTs end only this
// function, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
void writePresetFile (const juce::File& file, const juce::String& uid, double attack)
{
    juce::XmlElement document ("Orvane_Preset");
    auto* info = document.createNewChildElement ("info");
    info->setAttribute ("name", file.getFileNameWithoutExtension());
    info->setAttribute ("UID", uid);
    info->setAttribute ("version", "2.0");
    auto* module = document.createNewChildElement ("module");
    module->setAttribute ("name", "AdsrEnvelope");
    module->setAttribute ("type", "Voice");
    module->setAttribute ("number", 1);
    module->setAttribute ("usesubpreset", 0);
    module->setAttribute ("Attack", attack);

    juce::MemoryBlock block;
    writeXmlBlob (document, block);
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithData (block.getData(), block.getSize())) << file.getFullPathName();
}

// Starts from the blank preset file instead, renames it and gives it the UID, then lets `edit`
// change the document before it is written.
void writeBlankBasedPreset (const juce::File& file, const juce::String& uid,
                            const std::function<void (juce::XmlElement&)>& edit)
{
    auto document = juce::parseXML (juce::File (ORVANE_BLANK_PRESET));
    ASSERT_NE (document, nullptr) << ORVANE_BLANK_PRESET;
    auto* info = document->getChildByName ("info");
    ASSERT_NE (info, nullptr);
    info->setAttribute ("name", file.getFileNameWithoutExtension());
    info->setAttribute ("UID", uid);
    edit (*document);

    juce::MemoryBlock block;
    writeXmlBlob (*document, block);
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithData (block.getData(), block.getSize())) << file.getFullPathName();
}

// Sets kind and on/off state on the first slot under "configuration" with this name; when there is
// none it adds a non-fatal failure and leaves the document as it was.
void setSlot (juce::XmlElement& document, const juce::String& name, const juce::String& kind, bool on)
{
    if (auto* configuration = document.getChildByName ("configuration"))
        for (auto* slot : configuration->getChildWithTagNameIterator ("slot"))
            if (slot->getStringAttribute ("name") == name)
            {
                slot->setAttribute ("kind", kind);
                slot->setAttribute ("state", on ? 1 : 0);
                return;
            }
    ADD_FAILURE() << "no slot " << name << " in the blank preset";
}

// Matches modules by name and number only, whatever their type; only the first match gets the
// attribute.
void setModuleValue (juce::XmlElement& document, const juce::String& name, int number, const juce::String& key, double value)
{
    for (auto* module : document.getChildWithTagNameIterator ("module"))
        if (module->getStringAttribute ("name") == name && module->getIntAttribute ("number") == number)
        {
            module->setAttribute (key, value);
            return;
        }
    ADD_FAILURE() << "no module " << name << " " << number << " in the blank preset";
}

//==============================================================================
void EndToEndFixture::SetUp()
{
    // The preconditions come first, so a missing display, xdotool or program fails the test before
    // anything has been started.
    ASSERT_FALSE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        << "the end-to-end tests need an X display (ctest runs them through scripts/with-display.sh)";
    ASSERT_EQ (runCommand ({ "xdotool", "version" }).exitCode, 0) << "xdotool is missing (scripts/deps.sh)";
    ASSERT_TRUE (juce::File (program.path).existsAsFile()) << program.path;

    // Measured before the start: every key wait lasts releaseSeconds + 0.5 s, so the bounds keep
    // those waits short and finite.
    releaseSeconds = blankReleaseSeconds();
    ASSERT_GT (releaseSeconds, 0.0);
    ASSERT_LT (releaseSeconds, 5.0);

    for (const char* name : { "home", "data", "config", "var-tmp" })
        (root / name).createDirectory();

    // JUCE keeps the single-instance lock in /var/tmp, which the whole
    // machine shares: a developer's running instrument, or another test
    // program's, would make ours the second instance. The program gets a
    // /var/tmp of the test's own wherever a mount namespace can be made.
    std::string whyNot;
    // A launcher prefix that gives the program the test's own var-tmp; when it is empty, whyNot
    // holds the reason.
    launcher = ownVarTmpCommand ((root / "var-tmp").getFullPathName().toStdString(), whyNot);
    // noOtherInstance and startUntilUp look for the lock in the folder the program will really
    // use.
    lockFolder = launcher.empty() ? machineLockFolder() : (root / "var-tmp").getFullPathName().toStdString();
    if (launcher.empty())
        std::printf ("no mount namespace of the test's own here (%s): the program shares this machine's "
                     "single-instance lock\n", whyNot.c_str());
    // Waits up to 120 s for another instance to go before the test starts its own.
    ASSERT_TRUE (noOtherInstance (120000)) << "another Orvane2 is running on this machine";

    ::setenv ("HOME", (root / "home").getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_DATA_HOME", (root / "data").getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", (root / "config").getFullPathName().toRawUTF8(), 1);

    // Its log lies in root with the other *.log files, so TearDown prints it when the test fails.
    server = std::make_unique<JackDummyServer> (uniqueName ("orvane-e2e"),
                                                (root / "jackd.log").getFullPathName().toStdString());
    ASSERT_TRUE (server->isRunning()) << "jackd did not start";

    recorder = std::make_unique<JackRecorder> ("orvane_recorder", 90.0);
    ASSERT_TRUE (recorder->isOpen());
    rate = recorder->getSampleRate();
    // Frame counts throughout come from frames(seconds) and `rate`, which is held to 48 kHz here.
    ASSERT_EQ (rate, 48000.0);

    // Held keys must not repeat.
    runCommand ({ "xset", "r", "off" });

    // No OpenGL on the test display.
    settingsFile().getParentDirectory().createDirectory();
    // Written before any start, and overwriting whatever the settings file held.
    ASSERT_TRUE (settingsFile().replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings>\n  <VALUE name=\"opengl_disabled\" val=\"1\"/>\n</settings>\n"));
}

void EndToEndFixture::TearDown()
{
    // Each application still running gets SIGINT and 10 s to exit before it is stopped.
    for (auto& process : applications)
        if (process->isRunning())
        {
            process->sendSignal (SIGINT);
            if (process->waitForExit (10000) == -1)
                process->stop();
        }
    applications.clear();

    // Undoes SetUp's `xset r off`.
    runCommand ({ "xset", "r", "on" });
    // The recorder is closed before the dummy server it records from.
    recorder.reset();
    server.reset();

    // Only for a failed test: the last 4000 characters of each log, those of the applications and
    // of jackd.
    if (HasFailure())
        for (const auto& log : juce::RangedDirectoryIterator (root.getFile(), false, "*.log"))
            std::printf ("---- %s\n%s\n", log.getFile().getFileName().toRawUTF8(),
                         log.getFile().loadFileAsString().getLastCharacters (4000).toRawUTF8());
}

void EndToEndFixture::seedPreferences()
{
    // The application starts on the audio device state that jackDeviceState gives.
    ASSERT_TRUE (writePreferencesFile (preferencesFile(), { { "audioDeviceState", jackDeviceState() } }));
}

std::vector<std::string> EndToEndFixture::programCommand() const
{
    // The launcher's words, then the program path; with no launcher, the path alone.
    auto arguments = launcher;
    arguments.push_back (program.path);
    return arguments;
}

Process& EndToEndFixture::startApplication()
{
    // Each start gets its own numbered log (application-0.log, application-1.log, …), and
    // lastApplicationLog is the newest. The Process stays in `applications`, so TearDown stops it.
    const auto log = root / ("application-" + juce::String (numStarted++) + ".log");
    lastApplicationLog = log;
    applications.push_back (std::make_unique<Process> (programCommand(), log.getFullPathName().toStdString()));
    return *applications.back();
}

// Starts the application and polls `up` every stepMs until it holds or the process exits, for up
// to 180 s. Returns true once it is up, and fails with thread stacks if the process still runs at
// the deadline. A process that exited 0 with alreadyRunningText in its log is discarded and
// started again once the lock is free, until 240 s have passed.
bool EndToEndFixture::startUntilUp (const std::function<bool()>& up, int stepMs)
{
    const auto started = std::chrono::steady_clock::now();
    const auto elapsedMs = [&]
    {
        return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - started).count();
    };

    for (;;)
    {
        auto& process = startApplication();
        if (! process.isStarted())
        {
            ADD_FAILURE() << "the application did not start: " << program.path;
            return false;
        }

        // A JACK server far behind its periods (two cores shared with busy
        // loops) can hold a client's close for twice its client time-out,
        // 20 s here, and the application's start opens and closes a client
        // to list the devices before it opens its own: a start beside busy
        // loops took over a minute.
        constexpr int startDeadlineMs = 180000;
        bool isUp = false;
        // `up` is checked before the process state, so a program that came up just before it
        // exited still counts as up.
        pollUntil ([&] { return (isUp = up()) || ! process.isRunning(); }, startDeadlineMs, stepMs);
        if (isUp)
            return true;

        if (process.isRunning())
        {
            ADD_FAILURE() << "the application still runs but did not come up in " << startDeadlineMs / 1000 << " s"
                          << threadStacks (process);
            return false;
        }

        // waitForExit (0) takes the status of a process that has already exited; a status above
        // 128 is reported as the signal number, status − 128.
        const int status = process.waitForExit (0);
        if (status != 0 || ! lastApplicationLog.loadFileAsString().contains (OrvaneStandaloneWindowApplication::alreadyRunningText))
        {
            ADD_FAILURE() << "the application ended before it came up, "
                          << (status > 128 ? "killed by signal " + std::to_string (status - 128)
                                           : "exit code " + std::to_string (status));
            return false;
        }
        // It quit as the second instance: again once the other has gone.
        applications.pop_back();
        // The 240 s limit is checked after the wait for the other instance, on each retry.
        if (! noOtherInstance (120000) || elapsedMs() > 240000)
        {
            ADD_FAILURE() << "another Orvane2 on this machine kept the single-instance lock";
            return false;
        }
    }
}

// With gdb present, it attaches in batch mode and prints up to 30 frames of each thread, added to
// the failure message; otherwise the result is empty.
std::string EndToEndFixture::threadStacks (Process& process)
{
    // Only where gdb happens to be installed: the tests do not need it.
    if (runCommand ({ "sh", "-c", "command -v gdb" }).exitCode != 0)
        return {};
    const auto stacks = runCommand ({ "gdb", "-p", std::to_string (process.getPid()), "-batch", "-nx",
                                      "-ex", "thread apply all bt 30" });
    return "\nits threads:\n" + stacks.output;
}

// The window is the first one whose name matches ^Orvane2$, polled every 100 ms. Empty when the
// start fails or the recorder's ports do not appear within 30 s.
std::string EndToEndFixture::startAndWait()
{
    std::string window;
    const bool isUp = startUntilUp ([&]
                                    {
                                        const auto windows = findWindows ("^Orvane2$");
                                        window = windows.empty() ? std::string() : windows.front();
                                        return ! window.empty();
                                    },
                                    100);
    if (! isUp)
        return {};

    // Mapped before it may have its final size: wait for the editor's.
    pollUntil ([&] { return windowGeometry (window)["HEIGHT"] >= program.minimumWindowHeight; }, 30000, 100);
    return recorder->waitForPorts (port1, port2, 30000) ? window : std::string();
}

// Counts the pixels of `area` whose red, green or blue differ by more than 16, ignoring alpha:
// (100,100,100) against (117,100,100) counts, against (116,100,100) it does not.
int EndToEndFixture::differing (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            if (std::abs (p.getRed() - q.getRed()) > 16 || std::abs (p.getGreen() - q.getGreen()) > 16
                || std::abs (p.getBlue() - q.getBlue()) > 16)
                ++count;
        }
    return count;
}

void EndToEndFixture::focus (const std::string& window)
{
    // Once the window has the focus, the keys sent after it reach the program
    // after its focus event.
    ASSERT_EQ (xdotool ({ "windowfocus", "--sync", window }), 0);
}

// SIGINT, then up to 30 s for the exit; returns waitForExit's result, which TearDown treats as not
// exited when it is -1.
int EndToEndFixture::quit (Process& process)
{
    process.sendSignal (SIGINT);
    return process.waitForExit (30000);
}

// Polls the recording every 20 ms for the first frame from `from` above 0.003 (about −50.5 dBFS);
// returns it, or the recorder's negative result at the deadline.
int64_t EndToEndFixture::waitForSound (int64_t from, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds ((int) (seconds * 1000.0));
    for (;;)
    {
        const auto onset = recorder->firstAbove (from, 0.003f);
        if (onset >= 0 || std::chrono::steady_clock::now() > deadline)
            return onset;
        sleepMs (20);
    }
}

// The first note after a start, allowed 30 s, then its release recorded in full, so later takes
// begin from silence.
void EndToEndFixture::warmUp()
{
    const auto down = recorder->position();
    pressKey ("s");
    const auto onset = waitForSound (down, 30.0);
    releaseKey ("s");
    ASSERT_GE (onset, 0) << "the application does not sound";
    waitForRecording (recorder->position(), releaseSeconds + 0.5);
}

// `played` keeps the last take. Each span runs from 0.1 s before the key, the silence expectNote
// checks, to the end of the release tail. clean is false when every take hit an xrun, and then
// expectNote and expectSilence check nothing.
EndToEndFixture::Played EndToEndFixture::play (const std::vector<std::string>& keys)
{
    Played played;
    played.clean = takeWithoutXruns ([&]
    {
        played = playOnce (keys);
        return Span { played.keyDown - frames (0.1), played.keyUp + frames (releaseSeconds + 0.5) };
    });
    return played;
}

// Keys go down in order and up in reverse, like a chord held with a modifier.
EndToEndFixture::Played EndToEndFixture::playOnce (const std::vector<std::string>& keys)
{
    Played played;
    played.keyDown = recorder->position();
    for (const auto& key : keys)
        pressKey (key);

    // 400 ms of sound: on a busy machine the dummy driver's cycles come
    // late and the recording covers less than the time that has passed.
    waitForRecording (played.keyDown, 0.4);

    // Read before the releases, so keyUp marks where the held part of the recording ends.
    played.keyUp = recorder->position();
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        releaseKey (*it);

    // Covers up to keyUp + release + 0.5 s, the last window expectNote and expectSilence read.
    waitForRecording (played.keyUp, releaseSeconds + 0.5);
    return played;
}

// Splits on '+': "ctrl+a" gives {"ctrl", "a"}, "a" gives {"a"}, and an empty string gives {""},
// which pressKey rejects. The <= bound keeps the piece after the last '+'.
void EndToEndFixture::tap (const std::string& keys)
{
    std::vector<std::string> names;
    for (size_t from = 0; from <= keys.size();)
    {
        const auto plus = std::min (keys.find ('+', from), keys.size());
        names.push_back (keys.substr (from, plus - from));
        from = plus + 1;
    }
    for (const auto& name : names)
        EXPECT_TRUE (pressKey (name)) << name;
    sleepMs (60);   // a finger's tap, not a wait for the program
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        releaseKey (*it);
}

// Waits until the recorder holds the frames up to from + seconds, for at most 60 s, and reports
// nothing when the time runs out.
void EndToEndFixture::waitForRecording (int64_t from, double seconds)
{
    pollUntil ([&] { return recorder->numRecorded() >= from + frames (seconds); }, 60000, 10);
}


// Returns the position the recording started from.
int64_t EndToEndFixture::recordFor (double seconds)
{
    const auto from = recorder->position();
    waitForRecording (from, seconds);
    return from;
}

// One channel from two: each frame takes whichever channel is larger in magnitude, so left 0.2 and
// right −0.5 give −0.5.
std::vector<float> EndToEndFixture::recording() const
{
    auto left = recorder->channel (0);
    const auto right = recorder->channel (1);
    for (std::size_t i = 0; i < left.size(); ++i)
        if (std::abs (right[i]) > std::abs (left[i]))
            left[i] = right[i];
    return left;
}

void EndToEndFixture::expectNote (const Played& played, int note)
{
    if (! played.clean)
        return;
    SCOPED_TRACE ("note " + std::to_string (note) + ", JACK xruns so far: " + std::to_string (recorder->numXruns()));
    const auto x = recording();
    const auto down = played.keyDown;
    const auto up = played.keyUp;
    // Leaves room for the 0.1 s silence window before the key.
    ASSERT_GT (down, frames (0.1));

    EXPECT_LT (dBFS (peak (x, down - frames (0.1), down)), -60.0) << "not silent before the key";

    // The onset must lie within the held span, at the same 0.003 threshold waitForSound uses.
    const auto onset = firstAbove (x, down, up, 0.003f);
    ASSERT_GE (onset, 0) << "no sound while the key was held";
    std::printf ("note %d: onset %.1f ms after the key\n", note, (double) (onset - down) * 1000.0 / rate);
    EXPECT_LE (onset - down, frames (0.1)) << "onset " << (onset - down) * 1000.0 / rate << " ms after the key";

    // The first 50 ms of the note are left out of the pitch and level measurements.
    const auto from = onset + frames (0.05);
    const double expected = noteFrequency (note);
    // The period in frames: note 60 at 48 kHz is about 183.5 frames, searched between 128.4 and
    // 256.9.
    const double period = rate / expected;
    const auto found = findPeriod (x, from, up, 0.7 * period, 1.4 * period);
    EXPECT_GT (found.strength, 0.9);
    ASSERT_GT (found.period, 0.0);
    EXPECT_NEAR (rate / found.period, expected, expected * 0.01);

    const double held = rms (x, from, up);
    EXPECT_GT (dBFS (held), -40.0);

    // The key-up reaches the engine up to 100 ms after it is sent.
    const auto releaseStart = up + frames (0.1);
    const auto release = frames (releaseSeconds);
    double previous = held;
    for (int k = 0; k < 3; ++k)
    {
        // The release is cut into three equal thirds from 100 ms after key-up; each must be
        // quieter than the one before it (the first than the held level) or exactly silent.
        const double level = rms (x, releaseStart + k * release / 3, releaseStart + (k + 1) * release / 3);
        EXPECT_TRUE (level < previous || level == 0.0) << "third " << k << " of the release: " << level;
        previous = level;
    }
    // After the release and until the end of the take, the peak must stay below −60 dBFS.
    EXPECT_LT (dBFS (peak (x, releaseStart + release, up + frames (releaseSeconds + 0.5))), -60.0);
}

// The order matters: preferences before the start, recording once the ports exist, focus before
// warmUp's key.
void EndToEndFixture::startPlaying (std::string& window)
{
    seedPreferences();
    window = startAndWait();
    ASSERT_FALSE (window.empty()) << "no window or no JACK ports";
    ASSERT_TRUE (recorder->start (port1, port2));
    focus (window);
    warmUp();
}

// Presses "s" without releasing it and returns its onset (negative for none); the caller must
// release the key.
int64_t EndToEndFixture::holdKey (double settle)
{
    const auto down = recorder->position();
    pressKey ("s");
    const auto onset = waitForSound (down, 10.0);
    if (onset >= 0)
        waitForRecording (onset, settle);
    return onset;
}

// The start of the first window of `step` frames whose peak or RMS is not above −40 dBFS, −1 when
// there is none. The negated test also counts a NaN level as a drop, and step must be positive.
int64_t EndToEndFixture::firstDrop (const std::vector<float>& x, int64_t from, int64_t to, int64_t step, bool byPeak) const
{
    for (auto t = from; t + step <= to; t += step)
    {
        const double level = byPeak ? (double) peak (x, t, t + step) : rms (x, t, t + step);
        if (! (dBFS (level) > -40.0))
            return t;
    }
    return -1;
}

// The whole take, from key-down to the end of the release tail, must peak below −60 dBFS; a take
// with xruns is skipped.
void EndToEndFixture::expectSilence (const Played& played)
{
    if (! played.clean)
        return;
    const auto x = recording();
    const auto down = played.keyDown;
    const auto end = played.keyUp + frames (releaseSeconds + 0.5);
    EXPECT_LT (dBFS (peak (x, down, end)), -60.0);
}
} // namespace standalonetest
