// The built Orvane2.lv2 as LV2 hosts see it: lilv's tools read the bundle
// from a folder of the test's own, and jalv plays it on a JACK dummy server,
// its notes sent by a JACK MIDI client of the test and its output recorded.

#include "tests/app/standalone/StandalonePeers.h"

#include <gtest/gtest.h>
#include <jack/midiport.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace lv2_host_test
{
namespace
{
using namespace standalonetest;
namespace fs = std::filesystem;

// Waits until the recording holds `seconds` past a position: audio time,
// which a busy machine stretches against the clock's.
void waitForRecording (const JackRecorder& recorder, int64_t from, double seconds)
{
    const auto until = from + (int64_t) (seconds * recorder.getSampleRate());
    pollUntil ([&] { return recorder.numRecorded() >= until; }, 60000, 10);
}

// A folder of the test's own holding a copy of the bundle; LV2_PATH points
// there for this process and its children.
class Lv2Folder
{
public:
    Lv2Folder()
    {
        const char* tmp = std::getenv ("TMPDIR");
        folder = fs::path (tmp != nullptr && *tmp != 0 ? tmp : "/tmp") / uniqueName ("orvane-lv2");
        fs::create_directories (folder);
        fs::copy (ORVANE_LV2_BUNDLE, folder / "Orvane2.lv2", fs::copy_options::recursive);
        setenv ("LV2_PATH", folder.c_str(), 1);
    }

    ~Lv2Folder()
    {
        std::error_code ignored;
        fs::remove_all (folder, ignored);
    }

    fs::path folder;
};

std::string readFile (const fs::path& path)
{
    std::ifstream in (path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

//==============================================================================
TEST (Lv2Bundle, Lv2lsFindsItInTheTestsFolder)
{
    const Lv2Folder lv2;
    const auto listed = runCommand ({ "lv2ls" });
    ASSERT_EQ (listed.exitCode, 0);
    EXPECT_EQ (listed.output, std::string (ORVANE_LV2_URI) + "\n");
}

TEST (Lv2Bundle, Lv2infoShowsAStereoInstrumentWithMidiInAndSixHundredFiftyParameters)
{
    const Lv2Folder lv2;
    const auto info = runCommand ({ "lv2info", ORVANE_LV2_URI });
    ASSERT_EQ (info.exitCode, 0) << info.output;
    EXPECT_NE (info.output.find ("Name:              Orvane2"), std::string::npos) << info.output;
    // The maker's addresses as such, not read as paths beside the description.
    EXPECT_NE (info.output.find ("Author:            ZEK\n"), std::string::npos) << info.output;
    EXPECT_NE (info.output.find ("Author Email:      mailto:plugins@zek.invalid\n"), std::string::npos) << info.output;
    EXPECT_NE (info.output.find ("Author Homepage:   https://zek.invalid\n"), std::string::npos) << info.output;

    // Ports, each a block of lines starting "\tPort n:".
    std::vector<std::string> ports;
    {
        std::istringstream lines (info.output);
        std::string line;
        while (std::getline (lines, line))
        {
            if (line.rfind ("\tPort ", 0) == 0)
                ports.emplace_back();
            else if (! ports.empty())
                ports.back() += line + "\n";
        }
    }
    int audioOut = 0, audioIn = 0, atomIn = 0;
    for (const auto& port : ports)
    {
        const bool audio = port.find ("lv2core#AudioPort") != std::string::npos;
        const bool output = port.find ("lv2core#OutputPort") != std::string::npos;
        audioOut += audio && output;
        audioIn += audio && ! output;
        atomIn += port.find ("atom#AtomPort") != std::string::npos && ! output;
    }
    EXPECT_EQ (audioOut, 2);
    EXPECT_EQ (audioIn, 0);
    EXPECT_EQ (atomIn, 1);

    // The full description: an instrument, its input takes MIDI, 650 distinct parameters.
    const auto description = lv2.folder / "description.ttl";
    ASSERT_EQ (runCommand ({ "lv2info", "-p", description.string(), ORVANE_LV2_URI }).exitCode, 0);
    const auto turtle = readFile (description);
    EXPECT_NE (turtle.find ("a lv2:InstrumentPlugin"), std::string::npos);
    EXPECT_NE (turtle.find ("<http://lv2plug.in/ns/ext/atom#supports> <http://lv2plug.in/ns/ext/midi#MidiEvent>"),
               std::string::npos);

    const auto writable = turtle.find ("patch#writable>");
    ASSERT_NE (writable, std::string::npos);
    const auto listEnd = turtle.find (';', writable);
    const std::string list = turtle.substr (writable, listEnd - writable);
    const std::regex parameter ("<" + std::string (ORVANE_LV2_URI) + ":(p[0-9]+)>");
    std::set<std::string> ids;
    for (std::sregex_iterator it (list.begin(), list.end(), parameter), end; it != end; ++it)
        ids.insert ((*it)[1]);
    EXPECT_EQ (ids.size(), 650u);
    EXPECT_EQ (ids.count ("p0"), 1u);
    EXPECT_EQ (ids.count ("p649"), 1u);

    // The bundle's one preset, the program of a new instance, has a label.
    const auto manifest = readFile (lv2.folder / "Orvane2.lv2" / "manifest.ttl");
    const std::regex preset ("a pset:Preset ;[\\s\\S]*?rdfs:label \"([^\"]*)\"");
    std::smatch label;
    ASSERT_TRUE (std::regex_search (manifest, label, preset)) << manifest;
    EXPECT_NE (label[1].str(), "");
}

//==============================================================================
// A JACK client with one MIDI output whose queued events go out in the next
// period.
class JackMidiSender
{
public:
    explicit JackMidiSender (const std::string& name)
    {
        client = jack_client_open (name.c_str(), JackNoStartServer, nullptr);
        if (client == nullptr)
            return;
        port = jack_port_register (client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback (client, process, this);
        jack_activate (client);
    }

    ~JackMidiSender()
    {
        if (client != nullptr)
        {
            jack_deactivate (client);
            jack_client_close (client);
        }
    }

    bool isOpen() const noexcept { return client != nullptr && port != nullptr; }
    std::string portName() const { return jack_port_name (port); }

    void send (unsigned char status, unsigned char data1, unsigned char data2)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        pending.push_back ({ status, data1, data2 });
    }

private:
    static int process (jack_nframes_t frames, void* self)
    {
        auto& sender = *static_cast<JackMidiSender*> (self);
        void* buffer = jack_port_get_buffer (sender.port, frames);
        jack_midi_clear_buffer (buffer);
        // Never wait on the test thread: a busy lock sends next period.
        std::unique_lock<std::mutex> lock (sender.mutex, std::try_to_lock);
        if (lock.owns_lock())
        {
            for (const auto& m : sender.pending)
                jack_midi_event_write (buffer, 0, m.data(), m.size());
            sender.pending.clear();
        }
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    std::mutex mutex;
    std::vector<std::vector<unsigned char>> pending;
};

// jalv keeps running while its console input stays open: a FIFO the test
// holds open for writing.
class OpenFifo
{
public:
    explicit OpenFifo (const fs::path& path) : fifo (path)
    {
        mkfifo (fifo.c_str(), 0600);
        fd = open (fifo.c_str(), O_RDWR);
    }
    ~OpenFifo()
    {
        if (fd >= 0)
            close (fd);
        unlink (fifo.c_str());
    }
    std::string path() const { return fifo.string(); }

private:
    fs::path fifo;
    int fd = -1;
};

// jalv hosting the plug-in on a JACK dummy server of the test's own, its
// output recorded and its MIDI input fed by the test.
class JalvSession
{
public:
    // `program`: "jalv" (the console host) or "jalv.gtk3" (with its generic
    // interface, on the display of $DISPLAY).
    JalvSession (const Lv2Folder& lv2, const std::vector<std::string>& options = {}, const std::string& program = "jalv")
        : folder (lv2.folder),
          server (uniqueName ("orvane-lv2"), (lv2.folder / "jackd.log").string()),
          jalvName (uniqueName ("orvane-jalv")),
          console (lv2.folder / "jalv-console")
    {
        if (! server.isRunning())
        {
            problem = "the JACK server did not start";
            return;
        }
        server.makeDefaultForThisProcess();

        std::vector<std::string> command { program, "-x" };
        if (program == "jalv")
            command.insert (command.end(), { "-n", jalvName });
        else
            command.insert (command.end(), { "-g", "--jack-name", jalvName });
        command.insert (command.end(), options.begin(), options.end());
        command.push_back (ORVANE_LV2_URI);
#ifdef ORVANE_JALV_PRELOAD
        // An instrumented plug-in needs the sanitizer runtime loaded before it;
        // jalv's own allocations are not ours to check for leaks.
        command.insert (command.begin(), { "env", std::string ("LD_PRELOAD=") + ORVANE_JALV_PRELOAD,
                                           "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0" });
#endif
        jalv = std::make_unique<Process> (command, log().string(), console.path());
        recorder = std::make_unique<JackRecorder> (uniqueName ("orvane-rec"), 12.0);
        sender = std::make_unique<JackMidiSender> (uniqueName ("orvane-midi"));
        if (! jalv->isStarted() || ! recorder->isOpen() || ! sender->isOpen())
        {
            problem = "jalv, the recorder or the MIDI sender did not start";
            return;
        }
        if (! recorder->waitForPorts (jalvName + ":audio_out_1", jalvName + ":audio_out_2", 60000))
        {
            problem = "jalv did not make its ports:\n" + readFile (log());
            return;
        }
        if (! recorder->start (jalvName + ":audio_out_1", jalvName + ":audio_out_2"))
        {
            problem = "the recorder did not connect";
            return;
        }

        jack_client_t* connector = jack_client_open (uniqueName ("orvane-connect").c_str(), JackNoStartServer, nullptr);
        const int connected = connector != nullptr ? jack_connect (connector, sender->portName().c_str(), (jalvName + ":in").c_str()) : -1;
        if (connector != nullptr)
            jack_client_close (connector);
        if (connected != 0)
            problem = "no MIDI input port " + jalvName + ":in";
    }

    ~JalvSession()
    {
        if (jalv != nullptr)
            jalv->stop();
    }

    // Empty when everything runs.
    const std::string& getProblem() const noexcept { return problem; }

    std::filesystem::path log() const { return folder / "jalv.log"; }

    fs::path folder;
    JackDummyServer server;
    std::string jalvName;
    OpenFifo console;
    std::unique_ptr<Process> jalv;
    std::unique_ptr<JackRecorder> recorder;
    std::unique_ptr<JackMidiSender> sender;

private:
    std::string problem;
};

TEST (Lv2InJalv, ANoteFromJackMidiSoundsAtItsPitchAndStopsOnNoteOff)
{
    const Lv2Folder lv2;
    JalvSession session (lv2);
    ASSERT_EQ (session.getProblem(), "");
    auto& recorder = *session.recorder;
    auto& sender = *session.sender;

    const double rate = recorder.getSampleRate();
    auto frames = [rate] (double seconds) { return (int64_t) (seconds * rate); };
    waitForRecording (recorder, 0, 0.5);

    const auto down = recorder.position();
    sender.send (0x90, 69, 100);
    waitForRecording (recorder, down, 1.0);
    const auto up = recorder.position();
    sender.send (0x80, 69, 0);
    waitForRecording (recorder, up, 3.0);
    const auto end = recorder.position();
    session.jalv->stop();

    const auto x = recorder.channel (0);
    ASSERT_GE ((int64_t) x.size(), end);
    EXPECT_LT (dBFS (peak (x, std::max<int64_t> (0, down - frames (0.3)), down)), -60.0) << "not silent before the note";

    const auto onset = firstAbove (x, down, up, 0.003f);
    ASSERT_GE (onset, 0) << "no sound while the note was held";
    const auto from = onset + frames (0.05);
    ASSERT_LT (from + frames (0.2), up);
    const double expected = 440.0;
    const double period = rate / expected;
    const auto found = findPeriod (x, from, up, 0.7 * period, 1.4 * period);
    EXPECT_GT (found.strength, 0.9);
    ASSERT_GT (found.period, 0.0);
    EXPECT_NEAR (rate / found.period, expected, expected * 0.01);

    EXPECT_LT (dBFS (peak (x, end - frames (0.5), end)), -60.0) << "still sounding 2.5 s after the note-off";
}

// jalv's console front end keeps the values it is given for a plug-in's
// parameters (its -c option) to itself when it shows no interface: only with
// one (jalv.gtk3's generic controls) does it send them, and hear the
// plug-in's own messages.
constexpr const char* jalvWithInterface = "jalv.gtk3";

// jalv.gtk3 with the sanitizer runtime preloaded never makes its ports here
// (GTK under that runtime); the console jalv above covers the sanitised
// plug-in, and these run in the normal build.
#ifdef ORVANE_JALV_PRELOAD
#define ORVANE_SKIP_WITH_INTERFACE() GTEST_SKIP() << "jalv.gtk3 is not run with the sanitizer runtime"
#else
#define ORVANE_SKIP_WITH_INTERFACE() (void) 0
#endif

// A value jalv sets when it starts (a patch:Set in the first blocks) is
// applied, not overwritten by the sound the instance starts with: the
// master volume changes the level of a held note.
TEST (Lv2InJalv, AStartValueFromTheHostChangesTheLevel)
{
    ORVANE_SKIP_WITH_INTERFACE();
    struct Row
    {
        const char* volume;   // nullptr: jalv sets nothing
        double level = 0.0;   // measured, dB
    };
    Row rows[] = { { nullptr }, { "1.0" }, { "0.0" } };

    const Lv2Folder lv2;
    for (auto& row : rows)
    {
        SCOPED_TRACE (row.volume != nullptr ? row.volume : "the sound's own volume");
        std::vector<std::string> options;
        if (row.volume != nullptr)
            options = { "-c", std::string ("orvane2_p566=") + row.volume };
        JalvSession session (lv2, options, jalvWithInterface);
        ASSERT_EQ (session.getProblem(), "");
        auto& recorder = *session.recorder;
        const double rate = recorder.getSampleRate();
        waitForRecording (recorder, 0, 0.5);

        session.sender->send (0x90, 57, 100);
        const auto down = recorder.position();
        waitForRecording (recorder, down, 1.2);
        const auto up = recorder.position();
        session.sender->send (0x80, 57, 0);
        waitForRecording (recorder, up, 0.2);
        session.jalv->stop();

        const auto x = recorder.channel (0);
        ASSERT_GE ((int64_t) x.size(), up);
        // The held part, after the output's fade-in.
        row.level = dBFS (rms (x, down + (int64_t) (0.5 * rate), up));
    }

    EXPECT_GT (rows[0].level, -50.0) << "the note should sound";
    EXPECT_GT (rows[1].level, rows[0].level + 3.0) << "full volume should be louder than the sound's own";
    EXPECT_LT (rows[2].level, -90.0) << "no volume should be silence";
}

// The values jalv shows are the instance's: it hears every one of the 650 at
// the start (the sound's own, and the value it set itself), and jalv's dump
// of what the plug-in sends has them.
TEST (Lv2InJalv, TheHostHearsEveryValueOfANewInstance)
{
    ORVANE_SKIP_WITH_INTERFACE();
    const Lv2Folder lv2;
    std::map<int, float> heard;
    {
        JalvSession session (lv2, { "-d", "-c", "orvane2_p566=0.8" }, jalvWithInterface);
        ASSERT_EQ (session.getProblem(), "");
        // jalv dumps what the plug-in sends once its interface runs (650
        // controls take a while to build on a busy machine); then until the
        // dump stops growing. What is left in its output buffer comes when
        // it exits.
        const auto dumped = [&] { return readFile (session.log()).find ("Plugin => UI") != std::string::npos; };
        pollUntil (dumped, 60000, 100);
        // Polled: a second without growth is the end of the dump.
        std::uintmax_t size = 0;
        pollUntil ([&] { const auto now = fs::file_size (session.log()); const bool still = now == size; size = now; return still; },
                   300000, 1000);
        session.jalv->stop();
    }

    // "## Plugin => UI (56 bytes) ##\n[]\n\ta patch:Set ;\n\tpatch:property <URI:pN> ;\n\tpatch:value "V"...";
    // jalv's own lines on standard error may come in between.
    const auto log = readFile (lv2.folder / "jalv.log");
    const std::regex set ("Plugin => UI[\\s\\S]*?a patch:Set ;\\s*patch:property <" + std::string (ORVANE_LV2_URI)
                          + ":p([0-9]+)> ;\\s*patch:value \"([-0-9.e]+)\"");
    for (std::sregex_iterator it (log.begin(), log.end(), set), end; it != end; ++it)
        heard[std::stoi ((*it)[1])] = std::stof ((*it)[2]);

    std::string missing;
    for (int i = 0; i < 650; ++i)
        if (heard.count (i) == 0)
            missing += " " + std::to_string (i);
    EXPECT_EQ (heard.size(), 650u) << "not heard:" << missing << "\n" << log.substr (log.size() > 3000 ? log.size() - 3000 : 0);
    EXPECT_FLOAT_EQ (heard[566], 0.8f) << "the value jalv set";
    EXPECT_FLOAT_EQ (heard[637], 0.375f) << "the blank sound's 120 BPM";
    EXPECT_FLOAT_EQ (heard[143], 1.0f) << "the blank sound's filter cutoff";
}
} // namespace
} // namespace lv2_host_test
