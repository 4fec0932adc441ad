// The parts of the standalone program's start that stand on their own: where
// the window opens, reading the sound kept at the last quit, the channel a
// second start uses, the words for a missing output, and the watch over X
// events that Xlib read but JUCE was not told of.
#include "app/XConnection.h"
#include "app/standalone/AudioOutputFallback.h"
#include "app/standalone/OtherInstanceChannel.h"
#include "app/standalone/SavedSound.h"
#include "app/standalone/WindowPlacement.h"
#include "app/standalone/XEventQueueWatch.h"
#include "framework/XmlBlob.h"
#include "tests/app/standalone/StandalonePeers.h"
#include "tests/support/MessageManagerFixture.h"

#include <X11/Xlib.h>
#undef Bool
#undef KeyPress
#undef Status

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace standalone_start_test
{
//==============================================================================
struct PlacementRow
{
    const char* name;
    juce::Point<int> topLeft;
    bool onAScreen;
};

// Two screens side by side, the right one lower: 1600 x 1200 and 1280 x 1024.
const juce::Array<juce::Rectangle<int>> twoScreens { juce::Rectangle<int> (0, 0, 1600, 1200),
                                                     juce::Rectangle<int> (1600, 100, 1280, 1024) };
const juce::Point<int> windowSize { 1069, 706 };

const PlacementRow placementRows[] = {
    { "centred_on_the_first", { 265, 247 }, true },
    { "top_left_corner", { 0, 0 }, true },
    { "mostly_off_the_left_edge", { -950, 300 }, true },          // 119 px of its bar still show
    { "all_but_its_last_50_px_off_the_left", { -1019, 300 }, false },
    { "its_bar_above_the_screen", { 300, -10 }, false },
    { "on_the_second_screen", { 1700, 200 }, true },
    { "above_the_lower_second_screen", { 1700, 50 }, false },     // above 100 and right of 1600
    { "below_every_screen", { 300, 1195 }, false },
    { "far_off", { 20000, 20000 }, false },
    { "far_negative", { -20000, -20000 }, false },
};

class WindowPlacement : public ::testing::TestWithParam<PlacementRow> {};

TEST_P (WindowPlacement, AStoredPlaceCountsWhenItsBarCanBeSeenAndGrabbed)
{
    const auto& row = GetParam();
    EXPECT_EQ (windowplacement::isOnAScreen (row.topLeft, windowSize, twoScreens), row.onAScreen);
}

INSTANTIATE_TEST_SUITE_P (Places, WindowPlacement, ::testing::ValuesIn (placementRows),
                          [] (const ::testing::TestParamInfo<PlacementRow>& info) { return std::string (info.param.name); });

TEST (WindowPlacementText, OnlyWholeNumbersAreAStoredPlace)
{
    struct Row
    {
        const char* x;
        const char* y;
        bool read;
    };
    const Row rows[] = {
        { "100", "120", true }, { "-40", "0", true }, { " 7 ", "8", true }, { "", "120", false },
        { "100", "", false }, { "1e3", "5", false }, { "12a", "5", false }, { "5-", "5", false },
        { "-", "5", false }, { "99999999999", "5", false }, { "1.5", "5", false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::string (row.x) + "," + row.y);
        const auto place = windowplacement::readPosition (row.x, row.y);
        ASSERT_EQ (place.has_value(), row.read);
        if (row.read)
        {
            EXPECT_EQ (*place, juce::Point<int> (juce::String (row.x).trim().getIntValue(), juce::String (row.y).getIntValue()));
        }
    }
}

//==============================================================================
// A state as the processor writes it: "stateinfo" with one preset.
juce::String storedState (const std::function<void (juce::XmlElement&)>& edit = {})
{
    juce::XmlElement state ("stateinfo");
    auto* preset = state.createNewChildElement ("Orvane_Preset");
    auto* info = preset->createNewChildElement ("info");
    info->setAttribute ("name", "Alpha");
    info->setAttribute ("UID", "0123456789abcdef0123456789abcdef");
    info->setAttribute ("version", "2.0");
    state.setAttribute ("currentprogramunsaved", 0);
    state.setAttribute ("oscenabled", 0);
    if (edit)
        edit (state);

    juce::MemoryBlock block;
    writeXmlBlob (state, block);
    return block.toBase64Encoding();
}

juce::String encoded (const void* data, size_t size)
{
    return juce::MemoryBlock (data, size).toBase64Encoding();
}

struct ReadRow
{
    const char* name;
    std::function<juce::String()> text;
    const char* refusal;   // empty: read
};

const ReadRow readRows[] = {
    { "as_written", [] { return storedState(); }, "" },
    { "a_preset_of_format_1_0", [] { return storedState ([] (juce::XmlElement& s) { s.getChildByName ("Orvane_Preset")->getChildByName ("info")->setAttribute ("version", "1.0"); }); }, "" },
    { "empty", [] { return juce::String(); }, "it is empty" },
    { "no_size", [] { return juce::String ("VMjLgLJT"); }, "not in the stored form" },
    { "a_negative_size", [] { return "-20" + storedState().fromFirstOccurrenceOf (".", true, false); }, "not in the stored form" },
    { "a_size_past_the_limit", [] { return juce::String ("900000000.VMjL"); }, "too large" },
    { "characters_cut_off", [] { return storedState().dropLastCharacters (12); }, "truncated" },
    { "a_character_outside_the_alphabet", [] { auto t = storedState(); return t.replaceSection (t.length() - 3, 1, "/"); }, "not in the stored form" },
    { "the_envelope_cut_short",
      []
      {
          juce::MemoryBlock block;
          block.fromBase64Encoding (storedState());
          block.setSize (block.getSize() - 30);
          return block.toBase64Encoding();
      },
      "truncated" },
    { "not_an_envelope", [] { return encoded ("hello, world", 12); }, "not a stored document" },
    { "another_root", [] { juce::MemoryBlock b; writeXmlBlob (juce::XmlElement ("Orvane_Preset"), b); return b.toBase64Encoding(); }, "not a state of this program" },
    { "no_sound", [] { return storedState ([] (juce::XmlElement& s) { s.deleteAllChildElements(); }); }, "it holds no sound" },
    { "from_a_newer_version", [] { return storedState ([] (juce::XmlElement& s) { s.getChildByName ("Orvane_Preset")->getChildByName ("info")->setAttribute ("version", "3.0"); }); }, "written by a newer version" },
    { "an_instruction_inside",
      []
      {
          const std::string text = "<stateinfo><?x?><Orvane_Preset/></stateinfo>";
          juce::MemoryBlock block;
          const juce::uint32 magic = 0x21324356, length = (juce::uint32) text.size();
          block.append (&magic, 4);
          block.append (&length, 4);
          block.append (text.data(), text.size());
          block.append ("\0\0", 2);
          return block.toBase64Encoding();
      },
      "processing instruction" },
};

class SavedSoundReading : public ::testing::TestWithParam<ReadRow> {};

TEST_P (SavedSoundReading, OnlyAWholeStateOfAKnownFormatIsUsed)
{
    const auto& row = GetParam();
    const auto reading = savedsound::read (row.text());
    if (std::strlen (row.refusal) == 0)
    {
        EXPECT_TRUE (reading.isUsable()) << reading.refusal;
        ASSERT_NE (reading.state, nullptr);
        EXPECT_EQ (reading.state->getTagName(), "stateinfo");
        return;
    }
    EXPECT_FALSE (reading.isUsable());
    EXPECT_EQ (reading.state, nullptr);
    EXPECT_TRUE (reading.refusal.contains (row.refusal)) << reading.refusal;
}

INSTANTIATE_TEST_SUITE_P (Texts, SavedSoundReading, ::testing::ValuesIn (readRows),
                          [] (const ::testing::TestParamInfo<ReadRow>& info) { return std::string (info.param.name); });

//==============================================================================
class OtherInstanceChannel : public ::testing::Test
{
protected:
    const juce::String channel = juce::String (standalonetest::uniqueName ("orvane-channel-test"));
    int requests = 0;
};

TEST_F (OtherInstanceChannel, ARequestReachesTheMessageThreadOfTheListener)
{
    otherinstance::Listener listener (channel, [this] { ++requests; });
    ASSERT_TRUE (listener.isListening());

    EXPECT_TRUE (otherinstance::askToComeForward (channel));
    EXPECT_TRUE (testsupport::pumpMessages ([this] { return requests == 1; }, 5000));
    EXPECT_TRUE (otherinstance::askToComeForward (channel));
    EXPECT_TRUE (testsupport::pumpMessages ([this] { return requests == 2; }, 5000));
}

TEST_F (OtherInstanceChannel, NobodyListeningIsAnAnswerAtOnce)
{
    const auto started = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (otherinstance::askToComeForward (channel));
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 500u);
}

TEST_F (OtherInstanceChannel, OtherBytesAndSilentPeersAreDropped)
{
    otherinstance::Listener listener (channel, [this] { ++requests; });
    ASSERT_TRUE (listener.isListening());

    // Raw peers: one says something else, one says nothing and hangs up.
    for (const std::string& said : { std::string ("raise yourself\n"), std::string() })
    {
        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const auto name = otherinstance::socketNameFor (channel);
        std::memcpy (address.sun_path + 1, name.toRawUTF8(), (size_t) name.getNumBytesAsUTF8());
        ASSERT_EQ (::connect (fd, reinterpret_cast<sockaddr*> (&address),
                              (socklen_t) (offsetof (sockaddr_un, sun_path) + 1 + (size_t) name.getNumBytesAsUTF8())), 0);
        if (! said.empty())
        {
            ASSERT_EQ (::write (fd, said.data(), said.size()), (ssize_t) said.size());
        }
        ::close (fd);
    }
    testsupport::pumpFor (300);   // a fixed wait: nothing may be asked for
    EXPECT_EQ (requests, 0);

    // It still answers.
    EXPECT_TRUE (otherinstance::askToComeForward (channel));
    EXPECT_TRUE (testsupport::pumpMessages ([this] { return requests == 1; }, 5000));
}

TEST_F (OtherInstanceChannel, ASecondListenerOnTheNameStaysDeaf)
{
    otherinstance::Listener first (channel, [this] { ++requests; });
    otherinstance::Listener second (channel, [] { ADD_FAILURE() << "the second listener answered"; });
    EXPECT_TRUE (first.isListening());
    EXPECT_FALSE (second.isListening());
}

namespace
{
// A listener's thread held at the start of a round, as a starved machine
// holds it: the round hook parks it until released.
std::atomic<bool> holdArmed { false }, holding { false }, released { false }, heldToTheEnd { false };

void holdTheRound()
{
    if (! holdArmed.exchange (false))
        return;
    holding.store (true);
    while (! released.load())
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    heldToTheEnd.store (true);
}

// In a child process: a thread that is killed aborts it.
void destroyWhileTheThreadIsHeldAndExit (const juce::String& channel)
{
    otherinstance::setRoundHook (&holdTheRound);
    holdArmed.store (true);
    std::thread releaser;
    {
        otherinstance::Listener listener (channel, [] {});
        for (int waited = 0; ! holding.load() && waited < 10000; waited += 10)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        if (! holding.load())
            std::_Exit (2);

        // Released only well after any time limit a stop might have had.
        releaser = std::thread ([]
        {
            std::this_thread::sleep_for (std::chrono::seconds (4));
            released.store (true);
        });
    }
    const bool ended = heldToTheEnd.load();
    releaser.join();
    otherinstance::setRoundHook (nullptr);
    std::_Exit (ended ? 0 : 1);
}
} // namespace

// The quit destroys the listener first: a thread late to end (a starved
// machine) is waited for, never killed, since a killed thread aborts the
// program before the quit has saved the settings and the sound.
TEST_F (OtherInstanceChannel, AThreadLateToEndIsWaitedForNotKilled)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (destroyWhileTheThreadIsHeldAndExit (channel), ::testing::ExitedWithCode (0), "");
}

//==============================================================================
// Without a JACK server (and none started on demand) the JACK type has no
// output and says why in plain words.
TEST (MissingOutputWords, JackWithoutAServerSaysNoServerIsRunning)
{
    const auto previousServer = juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {});
    ::setenv ("JACK_DEFAULT_SERVER", standalonetest::uniqueName ("orvane-absent").c_str(), 1);
    ::setenv ("JACK_NO_START_SERVER", "1", 1);

    std::unique_ptr<juce::AudioIODeviceType> jack (juce::AudioIODeviceType::createAudioIODeviceType_JACK());
    ASSERT_NE (jack, nullptr);
    const auto words = audiooutputfallback::describeMissingOutput (*jack);
    EXPECT_TRUE (words.startsWith ("No JACK server is running.")) << words;
    EXPECT_TRUE (words.contains ("choose ALSA")) << words;

    ::setenv ("JACK_DEFAULT_SERVER", previousServer.toRawUTF8(), 1);
}

TEST (MissingOutputWords, ATypeWithAnOutputNeedsNoWords)
{
    standalonetest::JackDummyServer server (standalonetest::uniqueName ("orvane-words"));
    ASSERT_TRUE (server.isRunning());
    std::unique_ptr<juce::AudioIODeviceType> jack (juce::AudioIODeviceType::createAudioIODeviceType_JACK());
    ASSERT_NE (jack, nullptr);
    EXPECT_EQ (audiooutputfallback::describeMissingOutput (*jack), juce::String());
}

//==============================================================================
// A device that opens at whatever it is asked and plays nothing.
struct QuietDevice : juce::AudioIODevice
{
    QuietDevice (const juce::String& name) : juce::AudioIODevice (name, "Late") {}
    juce::StringArray getOutputChannelNames() override { return { "left", "right" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256, 512 }; }
    int getDefaultBufferSize() override { return 512; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger& outputs, double sampleRate, int bufferSize) override
    {
        rate = sampleRate;
        size = bufferSize;
        activeOutputs = outputs;
        opened = true;
        return {};
    }
    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback*) override { playing = true; }
    void stop() override { playing = false; }
    bool isPlaying() override { return playing; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return size; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    double rate = 48000.0;
    int size = 512;
    juce::BigInteger activeOutputs;
    bool opened = false, playing = false;
};

// A device type whose first reads of its devices find none, as JACK's does
// when its server answers late; from then on it lists `listed`. Like JACK's,
// it opens only a device its last read listed.
struct LateType : juce::AudioIODeviceType
{
    LateType (int emptyReads, juce::StringArray listedNames)
        : juce::AudioIODeviceType ("Late"), emptyReadsLeft (emptyReads), listed (std::move (listedNames)) {}
    void scanForDevices() override
    {
        ++reads;
        names = emptyReadsLeft-- > 0 ? juce::StringArray() : listed;
    }
    juce::StringArray getDeviceNames (bool wantInputNames) const override { return wantInputNames ? juce::StringArray() : names; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
    {
        return device == nullptr || asInput ? -1 : names.indexOf (device->getName());
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String&) override
    {
        return names.contains (outputName) ? new QuietDevice (outputName) : nullptr;
    }

    int emptyReadsLeft;
    juce::StringArray listed, names;
    int reads = 0;
};

struct LateListRow
{
    const char* name;
    int emptyReads;
    juce::StringArray listed;
    const char* opened;
    int bufferSize;
    const char* said;   // what the fallback says, in part; empty: nothing
};

void PrintTo (const LateListRow& row, std::ostream* os) { *os << row.name; }

class StoredSetupOnALateList : public ::testing::TestWithParam<LateListRow> {};

// The stored output opens with its own buffer size even when the first read
// of its type listed nothing, and nothing is said; a stored output that is
// gone for good still gives way to the type's default, which is said.
TEST_P (StoredSetupOnALateList, OpensTheStoredOutputOrSaysWhatItFellBackTo)
{
    const auto& row = GetParam();
    juce::AudioDeviceManager devices;
    auto owned = std::make_unique<LateType> (row.emptyReads, row.listed);
    auto& type = *owned;
    devices.addAudioDeviceType (std::move (owned));

    const auto stored = juce::parseXML ("<DEVICESETUP deviceType=\"Late\" audioOutputDeviceName=\"Out\" "
                                        "audioInputDeviceName=\"\" audioDeviceRate=\"44100.0\" audioDeviceBufferSize=\"256\"/>");
    ASSERT_NE (stored, nullptr);
    audiooutputfallback::openStoredSetup (devices, 0, 2, stored.get());
    const auto said = audiooutputfallback::openAWorkingOutput (devices, "Late");

    auto* device = devices.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr) << said;
    EXPECT_EQ (device->getName(), row.opened);
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), row.bufferSize);
    if (juce::String (row.said).isEmpty())
        EXPECT_EQ (said, juce::String());
    else
        EXPECT_TRUE (said.contains (row.said)) << said;
    devices.closeAudioDevice();
    EXPECT_GE (type.reads, 1);
}

INSTANTIATE_TEST_SUITE_P (Reads, StoredSetupOnALateList, ::testing::Values (
    LateListRow { "listed_at_once", 0, { "Out", "Other" }, "Out", 256, "" },
    LateListRow { "listed_at_the_second_read", 1, { "Out", "Other" }, "Out", 256, "" },
    LateListRow { "gone_for_good", 1, { "Other" }, "Other", 512,
                  "the stored audio output (Late) opens nothing; playing on Late \"Other\" instead" }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// A component on the screen whose clicks are counted.
struct ClickTarget : juce::Component
{
    int presses = 0;
    void mouseDown (const juce::MouseEvent&) override { ++presses; }
};

// A click (press and release) for the component's window, sent through the X server and
// read back into Xlib's queue by a round trip made outside JUCE's handler,
// as a new window's sync or a menu timer's pointer query does.
void pressReadByAnotherCall (juce::Component& target)
{
    auto* display = xconnection::display();
    const auto window = (::Window) xconnection::windowOf (target);

    const xconnection::ScopedLock lock (display);
    for (const int type : { ButtonPress, ButtonRelease })
    {
        XEvent event {};
        event.xbutton.type = type;
        event.xbutton.display = display;
        event.xbutton.window = window;
        event.xbutton.root = DefaultRootWindow (display);
        event.xbutton.x = 10;
        event.xbutton.y = 10;
        event.xbutton.button = Button1;
        event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        event.xbutton.same_screen = True;
        XSendEvent (display, window, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    }
    XSync (display, False);
}

// The cause of clicks taken late: an event that another Xlib call has read
// waits in Xlib's queue, where JUCE's run loop, which only watches the
// socket, does not see it. The watch finds it there and hands it on.
TEST (XEventQueueWatchTest, AnEventReadByAnotherCallIsHandedOn)
{
    ClickTarget target;
    target.setBounds (-3000, -3000, 100, 100);   // no pointer passes over it
    target.addToDesktop (0);
    target.setVisible (true);
    ASSERT_NE (target.getPeer(), nullptr);
    // A fixed pump: the new window's events, which come for a while and are
    // not all seen from here, leave nothing behind for the watch; whatever
    // asked for them (XPending, XSync) would queue them where the fault lies.
    testsupport::pumpFor (300);

    // No message is dispatched in between, so only the watch can hand it on.
    XEventQueueWatch watch;
    pressReadByAnotherCall (target);
    EXPECT_EQ (target.presses, 0);
    EXPECT_TRUE (watch.dispatchWaitingEvents());
    EXPECT_EQ (target.presses, 1);
    EXPECT_FALSE (watch.dispatchWaitingEvents());
    EXPECT_EQ (watch.getNumRescues(), 1);

    // The display clock's ticks do the same while messages are dispatched.
    pressReadByAnotherCall (target);
    EXPECT_TRUE (testsupport::pumpMessages ([&] { return target.presses == 2; }, 1000));
    target.removeFromDesktop();
}
} // namespace standalone_start_test
