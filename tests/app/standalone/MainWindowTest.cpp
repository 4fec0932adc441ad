#include "app/OrvaneAudioProcessor.h"
#include "app/ZEKPresetManagerInterface.h"
#include "app/ZEK_ModelManager.h"
#include "app/standalone/DetectableKeyRepeat.h"
#include "app/standalone/OrvaneMainWindow.h"
#include "app/standalone/OrvaneStandaloneWindowApplication.h"
#include "app/standalone/SavedSound.h"
#include "app/standalone/ZEKAudioDeviceSelectorComponent.h"
#include "engine/OrvaneSynthesizer.h"
#include "framework/ModuleNames.h"
#include "framework/ParameterLayout.h"
#include "framework/XmlBlob.h"
#include "gui/editor/OrvaneAudioProcessorEditor.h"
#include "gui/editor/ProductEditorInstaller.h"
#include "gui/framework/OrvaneLookAndFeel.h"
#include "presets/PresetLibraryInstaller.h"
#include "presets/ZEKPresetEntry.h"
#include "tests/app/standalone/FramingWindowManager.h"
#include "tests/app/standalone/PreferencesFiles.h"
#include "tests/app/standalone/StandalonePeers.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/FolderContents.h"
#include "tests/support/OutputCapture.h"
#include "tests/support/PlayScore.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/RowName.h"
#include "tests/support/SameRender.h"
#include "tests/support/TempFolder.h"
#include "tests/support/app/StandInEditor.h"
#include "tests/support/app/StandInPresetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace main_window_test
{
using namespace standalonetest;

namespace
{
// Every test process gets its own home, data and configuration folders before
// anything asks for a folder, and runs as the standalone application does.
class StandaloneEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        root = std::make_unique<testsupport::TempFolder>();
        for (const char* name : { "home", "data", "config" })
            (*root / name).createDirectory();

        ::setenv ("HOME", (*root / "home").getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_DATA_HOME", (*root / "data").getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", (*root / "config").getFullPathName().toRawUTF8(), 1);

        // JUCE's standalone test: the application factory is installed.
        juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    }

    void TearDown() override
    {
        juce::JUCEApplicationBase::createInstance = nullptr;
        root.reset();
    }

    // For a child process that ends with _Exit.
    static void removeFolders() { root.reset(); }

private:
    static std::unique_ptr<testsupport::TempFolder> root;
};

std::unique_ptr<testsupport::TempFolder> StandaloneEnvironment::root;

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new StandaloneEnvironment());

juce::File homeFolder()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
}

juce::File preferencesFile()
{
    return homeFolder().getChildFile (".config/Orvane2/Orvane2.settings");
}

juce::File interfaceSettingsFile()
{
    const auto data = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    return juce::File (data).getChildFile ("ZEK/Orvane-2/settings.xml");
}

void writePreferences (const juce::StringPairArray& values)
{
    std::vector<std::pair<juce::String, juce::String>> pairs;
    for (const auto& key : values.getAllKeys())
        pairs.emplace_back (key, values[key]);
    ASSERT_TRUE (writePreferencesFile (preferencesFile(), pairs));
}

// The keys of the preferences file as it is on disk now.
juce::StringArray keysOnDisk()
{
    juce::StringArray keys;
    if (auto root = juce::parseXML (preferencesFile()))
        for (auto* value : root->getChildWithTagNameIterator ("VALUE"))
            keys.add (value->getStringAttribute ("name"));
    return keys;
}

void writeZoom (const juce::String& text)
{
    juce::XmlElement root ("settings");
    auto* value = root.createNewChildElement ("VALUE");
    value->setAttribute ("name", ZEK_ModelManager::zoomKey);
    value->setAttribute ("val", text);
    interfaceSettingsFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (root.writeTo (interfaceSettingsFile()));
}

juce::MidiMessage timed (juce::MidiMessage message)
{
    message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    return message;
}

OrvaneSynthesizer* synthesizerOf (juce::AudioProcessor* processor)
{
    auto* framework = dynamic_cast<ZEKAudioProcessor*> (processor);
    return framework != nullptr ? framework->getSynthesizerObject() : nullptr;
}

class MainWindow : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { startServer (2); }

    static void startServer (int numPlaybackPorts)
    {
        server = std::make_unique<JackDummyServer> (uniqueName ("orvane-window"), std::string(), numPlaybackPorts);
    }

    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE (server->isRunning()) << "jackd did not start";
        homeFolder().getChildFile (".config").deleteRecursively();
        interfaceSettingsFile().deleteFile();
        writePreferences (juce::StringPairArray());
        seedDeviceState (jackDeviceState());

        application = std::make_unique<OrvaneStandaloneWindowApplication>();
        application->createPreferences();
    }

    void TearDown() override
    {
        window.reset();
        application.reset();
        OrvaneMainWindow::setProcessorFactory (nullptr);
        StandInEditor::install();
        testsupport::drainMessages();
    }

    static void seedDeviceState (const juce::String& state)
    {
        juce::StringPairArray values;
        values.set ("audioDeviceState", state);
        writePreferences (values);
    }

    OrvaneMainWindow& openWindow()
    {
        window = std::make_unique<OrvaneMainWindow>();
        return *window;
    }

    juce::PropertiesFile& settings() { return *application->getPreferences()->getUserSettings(); }

    // The device's output level rises above -60 dBFS within the time.
    static bool soundsWithin (juce::AudioDeviceManager& devices, int timeoutMs)
    {
        auto meter = devices.getOutputLevelGetter();
        return testsupport::pumpMessages ([&] { return meter->getCurrentLevel() > 1.0e-3; }, timeoutMs);
    }

    static void expectJackDeviceRunning (juce::AudioDeviceManager& devices)
    {
        auto* device = devices.getCurrentAudioDevice();
        ASSERT_NE (device, nullptr);
        EXPECT_EQ (device->getTypeName(), "JACK");
        EXPECT_EQ (device->getName(), "system");
        EXPECT_TRUE (device->isPlaying());
        EXPECT_EQ (device->getCurrentSampleRate(), 48000.0);
        // JACK reports port connections through callbacks that the device
        // turns into its active outputs on the message thread: on a loaded
        // machine they arrive after the open has returned.
        testsupport::pumpMessages ([device] { return device->getActiveOutputChannels().countNumberOfSetBits() >= 2; }, 10000);
        EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 2);
    }

    static std::unique_ptr<JackDummyServer> server;
    std::unique_ptr<OrvaneStandaloneWindowApplication> application;
    std::unique_ptr<OrvaneMainWindow> window;
};

std::unique_ptr<JackDummyServer> MainWindow::server;
} // namespace

//==============================================================================
TEST_F (MainWindow, PreferencesLiveInTheConfigFolderOfHome)
{
    const auto options = OrvaneStandaloneWindowApplication::getPreferencesOptions();
    EXPECT_EQ (options.getDefaultFile(), preferencesFile());
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
    EXPECT_EQ (options.processLock, nullptr);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
    EXPECT_FALSE (options.commonToAllUsers);

    EXPECT_EQ (application->getApplicationName(), "Orvane2");
    EXPECT_EQ (application->getApplicationVersion(), "2.2.1");
    EXPECT_FALSE (application->moreThanOneInstanceAllowed());
}

// A held note key must not read as released and pressed again when X
// repeats it.
TEST_F (MainWindow, HeldKeysRepeatWithoutReleases)
{
    openWindow();
    EXPECT_TRUE (keyrepeat::isDetectable());
}

TEST_F (MainWindow, OpensOnTheStoredDeviceWithTheEditorAsContent)
{
    testsupport::StderrCapture errors;
    auto& w = openWindow();
    // The user's choice works: it is kept as it is, without a word.
    EXPECT_EQ (errors.text().find ("audio output"), std::string::npos) << errors.text();
    EXPECT_FALSE (w.getAudioOutputNotice().isVisible());
    EXPECT_FALSE (w.getStorageNotice().isVisible());

    EXPECT_TRUE (w.isVisible());
    EXPECT_EQ (w.getName(), "Orvane2");
    EXPECT_TRUE (w.isUsingNativeTitleBar());
    EXPECT_FALSE (w.isResizable());
    EXPECT_TRUE (w.getWantsKeyboardFocus());

    auto* processor = w.getProcessor();
    ASSERT_NE (processor, nullptr);
    EXPECT_EQ (processor->wrapperType, juce::AudioProcessor::wrapperType_Standalone);
    EXPECT_EQ (w.getPlayer().getCurrentProcessor(), processor);
    ASSERT_NE (synthesizerOf (processor), nullptr);
    EXPECT_TRUE (synthesizerOf (processor)->getUsePresetTempo());

    ASSERT_NE (w.getDeviceManager(), nullptr);
    expectJackDeviceRunning (*w.getDeviceManager());
    EXPECT_EQ (synthesizerOf (processor)->getSampleRate(), 96000.0);

    auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (w.getContentComponent());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor, processor->getActiveEditor());
    EXPECT_FALSE (editor->getWantsKeyboardFocus());
}

TEST_F (MainWindow, TheMenuBarHasOptionsWithSettingsThenReset)
{
    auto& w = openWindow();

    EXPECT_EQ (w.getMenuBarNames(), juce::StringArray { "Options" });
    ASSERT_NE (w.getMenuBarComponent(), nullptr);
    EXPECT_TRUE (w.getMenuBarComponent()->isVisible());

    struct Item
    {
        int id;
        juce::String text;
    };
    const std::vector<Item> expected = { { 0x20002, "Audio & Midi Settings" }, { 0x20003, "Reset" } };

    auto menu = w.getMenuForIndex (0, "Options");
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back ({ item.itemID, item.text });
        EXPECT_EQ (item.commandManager, w.getCommandManager());
        EXPECT_TRUE (item.isEnabled) << item.text;
    }
    ASSERT_EQ (items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ (items[i].id, expected[i].id);
        EXPECT_EQ (items[i].text, expected[i].text);
    }

    EXPECT_EQ (w.getMenuForIndex (1, "Other").getNumItems(), 0);

    juce::Array<juce::CommandID> commands;
    w.getAllCommands (commands);
    EXPECT_EQ (commands, (juce::Array<juce::CommandID> { 0x20002, 0x20003 }));

    struct Info
    {
        int id;
        const char* shortName;
        const char* description;
    };
    for (const auto& row : { Info { 0x20002, "Audio & Midi Settings", "Shows the audio & midi settings" },
                             Info { 0x20003, "Reset", "Reset" } })
    {
        juce::ApplicationCommandInfo info (row.id);
        w.getCommandInfo (row.id, info);
        EXPECT_EQ (info.shortName, row.shortName);
        EXPECT_EQ (info.description, row.description);
        EXPECT_EQ (info.categoryName, "Options");
        EXPECT_EQ (info.flags, 0);
        EXPECT_TRUE (info.defaultKeypresses.isEmpty());

        // The command manager knows them as registered from the window.
        ASSERT_NE (w.getCommandManager()->getCommandForID (row.id), nullptr);
        EXPECT_EQ (w.getCommandManager()->getNameOfCommand (row.id), row.shortName);
    }

    juce::ApplicationCommandInfo other (0x20004);
    w.getCommandInfo (0x20004, other);
    EXPECT_TRUE (other.shortName.isEmpty());
    EXPECT_FALSE (w.perform (juce::ApplicationCommandTarget::InvocationInfo (0x20004)));
}

namespace
{
juce::AudioProcessor* noProcessor()
{
    return nullptr;
}

// In a child process, since asking the framework to quit ends the message
// loop of the whole process. Exit code 0 when everything held.
void openWindowWithoutProcessorAndExit()
{
    OrvaneMainWindow::setProcessorFactory (&noProcessor);
    int failures = 0;
    {
        OrvaneMainWindow w;
        failures += w.getProcessor() != nullptr;
        failures += w.isVisible();
        failures += w.getDeviceManager() != nullptr;
        failures += ! juce::MessageManager::getInstance()->hasStopMessageBeenSent();

        for (const int id : { 0x20002, 0x20003 })
            failures += ! w.perform (juce::ApplicationCommandTarget::InvocationInfo (id));
        failures += w.getProcessor() != nullptr;
        failures += juce::ModalComponentManager::getInstance()->getNumModalComponents() != 0;
    }
    StandaloneEnvironment::removeFolders();
    std::_Exit (failures);
}
} // namespace

TEST (MainWindowWithoutProcessor, ItAsksToQuitAndCommandsDoNothing)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (openWindowWithoutProcessorAndExit(), ::testing::ExitedWithCode (0), "");
}

TEST_F (MainWindow, TheSettingsDialogIsTheDeviceSelectorOnBlack)
{
    auto& w = openWindow();
    ASSERT_TRUE (w.perform (juce::ApplicationCommandTarget::InvocationInfo (0x20002)));

    juce::DialogWindow* dialog = nullptr;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* d = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
            dialog = d;
    ASSERT_NE (dialog, nullptr);

    EXPECT_EQ (dialog->getTitleBarHeight(), 20);
    EXPECT_EQ (dialog->getName(), "Audio & MIDI Settings");
    EXPECT_FALSE (dialog->isUsingNativeTitleBar());
    EXPECT_FALSE (dialog->isResizable());
    EXPECT_TRUE (dialog->isCurrentlyModal());
    EXPECT_EQ (dialog->getBackgroundColour(), juce::Colours::black);

    auto* selector = dynamic_cast<ZEKAudioDeviceSelectorComponent*> (dialog->getContentComponent());
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (selector->getWidth(), 500);
    EXPECT_EQ (selector->getHeight(), 330);
    EXPECT_EQ (selector->getNumInputChannels(), 0);
    EXPECT_EQ (selector->getNumOutputChannels(), 2);
    EXPECT_EQ (&selector->deviceManager, w.getDeviceManager());
    EXPECT_NE (selector->getMidiInputSelectorListBox(), nullptr);
    // JACK has an output here: no words about a missing one.
    EXPECT_FALSE (selector->getMissingOutputNotice().isVisible());

    // The title is written in its bar, light on black.
    {
        const auto bar = dialog->getTitleBarArea();
        const auto image = dialog->createComponentSnapshot (bar);
        int light = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                light += image.getPixelAt (x, y).getBrightness() > 0.6f;
        EXPECT_GT (light, 50) << "no title drawn in the bar";
    }

    // The dialog lists both device kinds JUCE is built with.
    juce::StringArray types;
    for (auto* type : w.getDeviceManager()->getAvailableDeviceTypes())
        types.add (type->getTypeName());
    EXPECT_TRUE (types.contains ("ALSA"));
    EXPECT_TRUE (types.contains ("JACK"));

    // Asked again while it is open: the same dialog comes to the front.
    EXPECT_EQ (w.showAudioSettingsDialog(), dialog);

    // The window goes while the dialog is open: the dialog goes first, and the
    // device manager it shows is not used after it is deleted.
    juce::Component::SafePointer<juce::DialogWindow> watched (dialog);
    window.reset();
    EXPECT_EQ (watched.getComponent(), nullptr);
}

// Window lists, task bars and wmctrl read _NET_WM_NAME: the title is there
// too, in UTF-8, as another client reads it.
TEST_F (MainWindow, ItsTitleIsItsWindowManagerNameInUtf8)
{
    auto& w = openWindow();
    ASSERT_NE (w.getPeer(), nullptr);
    const auto handle = (unsigned long) w.getPeer()->getNativeHandle();
    for (const char* property : { "_NET_WM_NAME", "_NET_WM_ICON_NAME" })
    {
        SCOPED_TRACE (property);
        TextProperty read;
        testsupport::pumpMessages ([&] { return ! (read = readTextProperty (handle, property)).value.empty(); }, 5000);
        EXPECT_EQ (read.type, "UTF8_STRING");
        EXPECT_EQ (read.value, "Orvane2");
    }
    EXPECT_EQ (readTextProperty (handle, "WM_NAME").value, "Orvane2");
}

// With no MIDI input on the machine, the list says so in words that stand
// out from its box (JUCE's own grey words on the grey box did not).
TEST_F (MainWindow, AnEmptyMidiInputListSaysSo)
{
    auto& w = openWindow();
    juce::Component::SafePointer<juce::DialogWindow> dialog (w.showAudioSettingsDialog());
    ASSERT_NE (dialog.getComponent(), nullptr);
    auto* selector = dynamic_cast<ZEKAudioDeviceSelectorComponent*> (dialog->getContentComponent());
    ASSERT_NE (selector, nullptr);
    auto* list = selector->getMidiInputSelectorListBox();
    ASSERT_NE (list, nullptr);
    ASSERT_NE (list->getModel(), nullptr);
    const auto& words = selector->getNoMidiInputsLabel();

    if (list->getModel()->getNumRows() > 0)
    {
        std::printf ("this machine has MIDI inputs: the list shows them, no words\n");
        EXPECT_FALSE (words.isVisible());
    }
    else
    {
        EXPECT_TRUE (words.isVisible());
        EXPECT_EQ (words.getText(), "No MIDI inputs found");
        EXPECT_TRUE (list->getBounds().contains (words.getBounds())) << words.getBounds().toString();
        EXPECT_GT (words.getHeight(), (int) words.getFont().getHeight());

        // The box's inside as drawn: enough pixels differ clearly from it.
        const auto image = selector->createComponentSnapshot (list->getBounds().reduced (list->getOutlineThickness() + 1));
        const float inside = image.getPixelAt (3, 3).getBrightness();
        int standOut = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                standOut += std::abs (image.getPixelAt (x, y).getBrightness() - inside) > 0.35f;
        EXPECT_GT (standOut, 60) << "the words do not stand out from the box";
    }

    dialog->exitModalState (0);
    EXPECT_TRUE (testsupport::pumpMessages ([&] { return dialog.getComponent() == nullptr; }, 15000));
}

TEST_F (MainWindow, TheSettingsDialogClosesAndDeletesItself)
{
    auto& w = openWindow();
    juce::Component::SafePointer<juce::DialogWindow> dialog (w.showAudioSettingsDialog());
    ASSERT_NE (dialog.getComponent(), nullptr);

    dialog->exitModalState (0);
    EXPECT_TRUE (testsupport::pumpMessages ([&] { return dialog.getComponent() == nullptr; }, 15000));
    expectJackDeviceRunning (*w.getDeviceManager());
}

TEST (MainWindowZoom, TheZoomTextIsReadAsADoubleThenAFloatAndLimited)
{
    struct Row
    {
        const char* text;
        float zoom;
        int width, height;
    };

    const Row rows[] = {
        { "1.0", 1.0f, 1069, 682 },
        { "1.25", 1.25f, 1336, 852 },
        { "2", 2.0f, 2139, 1364 },
        { "abc", 1.0f, 1069, 682 },
        { "0", 1.0f, 1069, 682 },
        { "-1", 1.0f, 1069, 682 },
        { "nan", 1.0f, 1069, 682 },
        { "inf", 1.0f, 1069, 682 },
        { "1e300", 1.0f, 1069, 682 },   // infinite as a float
        { "", 1.0f, 1069, 682 },
        { "10", 4.0f, 4278, 2728 },
        { "0.1", 0.6f, 641, 409 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        const float zoom = OrvaneMainWindow::zoomFromText (row.text);
        EXPECT_EQ (zoom, row.zoom);
        EXPECT_EQ (OrvaneMainWindow::editorWidthForZoom (zoom), row.width);
        EXPECT_EQ (OrvaneMainWindow::editorHeightForZoom (zoom), row.height);
    }
}

TEST_F (MainWindow, TheEditorIsSizedByTheZoomAndTheWindowAddsTheMenuBar)
{
    struct Row
    {
        const char* text;
        int width, height;
    };

    const Row rows[] = {
        { "1.0", 1069, 682 },
        { "1.25", 1336, 852 },
        { "abc", 1069, 682 },
        { "0.1", 641, 409 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        writeZoom (row.text);
        // No place kept by the row before: the window centres.
        settings().removeValue ("windowX");
        settings().removeValue ("windowY");
        auto& w = openWindow();

        auto* editor = w.getContentComponent();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), row.width);
        EXPECT_EQ (editor->getHeight(), row.height);

        ASSERT_NE (w.getMenuBarComponent(), nullptr);
        const int barHeight = w.getMenuBarComponent()->getHeight();
        EXPECT_GT (barHeight, 0);
        EXPECT_EQ (w.getWidth(), row.width);
        EXPECT_EQ (w.getHeight(), row.height + barHeight);
        EXPECT_EQ (editor->getY(), barHeight);

        // Centred on the screen.
        const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        EXPECT_NEAR (w.getBounds().getCentreX(), area.getCentreX(), 1);
        EXPECT_NEAR (w.getBounds().getCentreY(), area.getCentreY(), 1);

        // The editor after a Reset has the same size, and so has the window.
        const auto bounds = w.getBounds();
        w.resetToDefaultState();
        ASSERT_NE (w.getContentComponent(), nullptr);
        EXPECT_EQ (w.getContentComponent()->getWidth(), row.width);
        EXPECT_EQ (w.getContentComponent()->getHeight(), row.height);
        EXPECT_EQ (w.getBounds(), bounds);

        window.reset();
    }
}

// A window manager that frames the window late (as openbox can on a busy
// machine): it reparents the window into a frame made at the origin, where
// JUCE reads the window's place as 0,0, and places the frame where the
// window asked only later. JUCE sends the place it holds back to the X
// server on its first paint, so the window must hold its own place meanwhile.
TEST_F (MainWindow, OpensWhereItWasUnderAWindowManagerThatFramesItLate)
{
    const juce::Point<int> stored { 101, 80 };
    settings().setValue ("windowX", stored.x);
    settings().setValue ("windowY", stored.y);
    // JUCE's X connection, and with it its error handler, before the manager's.
    juce::Desktop::getInstance().getDisplays();
    FramingWindowManager manager (600);
    ASSERT_TRUE (manager.isRunning()) << "another window manager holds the display";

    auto& w = openWindow();
    ASSERT_NE (w.getPeer(), nullptr);
    const auto handle = (unsigned long) w.getPeer()->getNativeHandle();

    // Every place the window holds while the manager holds the frame.
    std::vector<juce::Point<int>> held;
    ASSERT_TRUE (testsupport::pumpMessages ([&]
                                            {
                                                if (manager.framed() > 0 && manager.placed() == 0
                                                    && (held.empty() || held.back() != w.getPosition()))
                                                    held.push_back (w.getPosition());
                                                return manager.placed() > 0;
                                            },
                                            30000));
    ASSERT_FALSE (held.empty()) << "the manager placed the frame before the window was looked at";
    for (const auto& place : held)
        EXPECT_EQ (place.toString(), stored.toString()) << "the place held while the frame was not placed";

    const auto settled = [&]
    {
        const auto place = clientPlace (handle);
        return place.viewable && place.x == stored.x && place.y == stored.y && w.getPosition() == stored;
    };
    EXPECT_TRUE (testsupport::pumpMessages (settled, 10000))
        << "shown at " << clientPlace (handle).x << "," << clientPlace (handle).y << ", held at " << w.getPosition().toString();
    // Fixed: shows that no late request moves it away.
    testsupport::pumpMessages ([] { return false; }, 500);
    EXPECT_TRUE (settled()) << "moved to " << clientPlace (handle).x << "," << clientPlace (handle).y;

    window.reset();
}

TEST_F (MainWindow, InjectedMidiReachesTheProcessorAndSounds)
{
    auto& w = openWindow();
    auto& devices = *w.getDeviceManager();
    expectJackDeviceRunning (devices);

    auto meter = devices.getOutputLevelGetter();
    testsupport::pumpFor (300);   // a fixed wait: silence until a note comes
    EXPECT_LT (meter->getCurrentLevel(), 1.0e-4);

    w.getPlayer().handleIncomingMidiMessage (nullptr, timed (juce::MidiMessage::noteOn (1, 60, 1.0f)));
    EXPECT_TRUE (soundsWithin (devices, 15000));

    w.getPlayer().handleIncomingMidiMessage (nullptr, timed (juce::MidiMessage::noteOff (1, 60)));
    EXPECT_TRUE (testsupport::pumpMessages ([&] { return meter->getCurrentLevel() < 1.0e-4; }, 15000));
}

namespace
{
// What a Reset does, as its parts see it.
std::vector<std::string> resetLog;
OrvaneMainWindow* observedWindow = nullptr;

class LoggingEditor : public juce::AudioProcessorEditor
{
public:
    explicit LoggingEditor (OrvaneAudioProcessor& p) : juce::AudioProcessorEditor (p)
    {
        if (observedWindow != nullptr && observedWindow->getPlayer().getCurrentProcessor() == &p)
            resetLog.push_back ("player attached");
        resetLog.push_back ("editor created");
        setWantsKeyboardFocus (false);
        setSize (100, 100);
    }

    ~LoggingEditor() override
    {
        if (observedWindow != nullptr && observedWindow->getPlayer().getCurrentProcessor() == nullptr)
            resetLog.push_back ("player detached");
        resetLog.push_back ("editor deleted");
    }
};

juce::AudioProcessorEditor* makeLoggingEditor (OrvaneAudioProcessor& p)
{
    return new LoggingEditor (p);
}

juce::AudioProcessor* loggingProcessorFactory()
{
    resetLog.push_back ("new processor");
    auto* made = createPluginFilter();
    if (auto* framework = dynamic_cast<ZEKAudioProcessor*> (made))
    {
        auto logged = std::make_shared<bool> (false);
        framework->teardownObserver = [logged] (const char*)
        {
            if (! *logged)
                resetLog.push_back ("processor deleted");
            *logged = true;
        };
    }
    return made;
}
} // namespace

TEST_F (MainWindow, ResetReplacesProcessorAndEditorWhileTheDeviceRuns)
{
    resetLog.clear();
    observedWindow = nullptr;
    OrvaneMainWindow::setProcessorFactory (&loggingProcessorFactory);
    OrvaneAudioProcessor::setEditorFactory (&makeLoggingEditor);

    auto& w = openWindow();
    observedWindow = &w;
    auto& devices = *w.getDeviceManager();
    expectJackDeviceRunning (devices);
    auto* device = devices.getCurrentAudioDevice();

    // Some other place, after a restart: the window wrote the key earlier.
    settings().setValue ("filterState", "earlier state");
    w.setTopLeftPosition (40, 50);
    const auto sizeBefore = w.getBounds().getBottomRight() - w.getPosition();

    resetLog.clear();
    ASSERT_TRUE (w.perform (juce::ApplicationCommandTarget::InvocationInfo (0x20003)));

    const std::vector<std::string> expected = { "player detached", "editor deleted", "processor deleted",
                                                "new processor", "player attached", "editor created" };
    EXPECT_EQ (resetLog, expected);
    EXPECT_FALSE (settings().containsKey ("filterState"));

    auto* processor = w.getProcessor();
    ASSERT_NE (processor, nullptr);
    EXPECT_EQ (processor->wrapperType, juce::AudioProcessor::wrapperType_Standalone);
    EXPECT_EQ (w.getPlayer().getCurrentProcessor(), processor);
    EXPECT_EQ (w.getContentComponent(), processor->getActiveEditor());
    EXPECT_TRUE (synthesizerOf (processor)->getUsePresetTempo());

    // Same device, never stopped; the new processor runs at its rate.
    EXPECT_EQ (devices.getCurrentAudioDevice(), device);
    expectJackDeviceRunning (devices);
    EXPECT_EQ (processor->getSampleRate(), 48000.0);
    EXPECT_EQ (synthesizerOf (processor)->getSampleRate(), 96000.0);

    // Position kept; the size follows the new editor (zoom 1).
    EXPECT_EQ (w.getPosition(), juce::Point<int> (40, 50));
    EXPECT_EQ (w.getBounds().getBottomRight() - w.getPosition(), sizeBefore);

    w.getPlayer().handleIncomingMidiMessage (nullptr, timed (juce::MidiMessage::noteOn (1, 57, 1.0f)));
    EXPECT_TRUE (soundsWithin (devices, 15000));

    observedWindow = nullptr;
}

// The product editor owns the default look-and-feel: a Reset replaces it with
// the editor, the window's menu bar keeps its height and is drawn through the
// change, and a window that outlives its editor holds no deleted look.
TEST_F (MainWindow, TheProductEditorsLookIsReplacedOnResetAndTheMenuBarKeepsItsHeight)
{
    {
        juce::XmlElement root ("settings");
        auto* value = root.createNewChildElement ("VALUE");
        value->setAttribute ("name", "opengl_disabled");
        value->setAttribute ("val", "1");
        interfaceSettingsFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (root.writeTo (interfaceSettingsFile()));
    }
    installProductEditor();

    testsupport::StderrCapture errors;
    auto& w = openWindow();
    ASSERT_NE (dynamic_cast<OrvaneAudioProcessorEditor*> (w.getContentComponent()), nullptr);
    EXPECT_NE (dynamic_cast<OrvaneLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    auto* bar = w.getMenuBarComponent();
    ASSERT_NE (bar, nullptr);
    const int barHeight = bar->getHeight();
    EXPECT_GT (barHeight, 0);
    EXPECT_EQ (w.getContentComponent()->getWidth(), 1069);

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        ASSERT_TRUE (w.perform (juce::ApplicationCommandTarget::InvocationInfo (0x20003)));
        ASSERT_NE (dynamic_cast<OrvaneAudioProcessorEditor*> (w.getContentComponent()), nullptr);
        EXPECT_NE (dynamic_cast<OrvaneLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
        EXPECT_EQ (w.getMenuBarComponent(), bar);
        EXPECT_EQ (bar->getHeight(), barHeight);
        EXPECT_EQ (w.getHeight() - w.getContentComponent()->getHeight(), barHeight);

        // The bar still paints, with whatever look is the default now.
        const auto image = bar->createComponentSnapshot (bar->getLocalBounds());
        bool drawn = false;
        for (int x = 0; x < image.getWidth() && ! drawn; ++x)
            drawn = image.getPixelAt (x, image.getHeight() / 2).getAlpha() > 0;
        EXPECT_TRUE (drawn);
    }

    window.reset();
    EXPECT_EQ (dynamic_cast<OrvaneLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    EXPECT_EQ (errors.text().find ("Leaked"), std::string::npos) << errors.text();
}

TEST_F (MainWindow, DestructionWritesEverythingTheQuitKeepsInOneSave)
{
    auto& w = openWindow();
    w.setTopLeftPosition (123, 77);
    const auto position = w.getPosition();
    window.reset();

    auto& values = settings();
    EXPECT_EQ (values.getIntValue ("windowX", -1), position.x);
    EXPECT_EQ (values.getIntValue ("windowY", -1), position.y);

    // One line: the declaration with UTF-8, then the device setup.
    const auto state = values.getValue ("audioDeviceState");
    EXPECT_TRUE (state.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << state;
    EXPECT_FALSE (state.containsAnyOf ("\r\n")) << state;
    const auto setup = juce::parseXML (state);
    ASSERT_NE (setup, nullptr);
    EXPECT_EQ (setup->getTagName(), "DEVICESETUP");
    EXPECT_EQ (setup->getStringAttribute ("deviceType"), "JACK");
    EXPECT_EQ (setup->getStringAttribute ("audioOutputDeviceName"), "system");

    // The processor's state in JUCE's base-64 form.
    juce::MemoryBlock block;
    ASSERT_TRUE (block.fromBase64Encoding (values.getValue ("filterState")));
    const auto stateInfo = readXmlBlob (block.getData(), (int) block.getSize());
    ASSERT_NE (stateInfo, nullptr);
    EXPECT_EQ (stateInfo->getTagName(), "stateinfo");

    // All of it is on disk at once: closing has nothing left to write.
    auto onDisk = keysOnDisk();
    for (const char* key : { "windowX", "windowY", "audioDeviceState", "filterState" })
        EXPECT_TRUE (onDisk.contains (key)) << key;
    const auto written = preferencesFile().getLastModificationTime();
    EXPECT_FALSE (values.needsToBeSaved());
    application->getPreferences()->closeFiles();
    EXPECT_EQ (preferencesFile().getLastModificationTime(), written);
}

TEST_F (MainWindow, TheApplicationBuildsTheWindowAndItsShutdownWritesAllFourKeys)
{
    application.reset();
    application = std::make_unique<OrvaneStandaloneWindowApplication>();
    application->initialise ({});

    auto* w = application->getMainWindow();
    ASSERT_NE (w, nullptr);
    EXPECT_TRUE (w->isVisible());
    expectJackDeviceRunning (*w->getDeviceManager());
    EXPECT_EQ (w->getGlobalSettings(), application->getPreferences()->getUserSettings());

    application.reset();
    const auto onDisk = keysOnDisk();
    for (const char* key : { "windowX", "windowY", "audioDeviceState", "filterState" })
        EXPECT_TRUE (onDisk.contains (key)) << key;
}

TEST_F (MainWindow, UnusablePreferencesFallBackToTheDefaultDevice)
{
    struct Row
    {
        const char* what;
        std::function<void()> prepare;
    };

    const Row rows[] = {
        { "no preferences file", [] { preferencesFile().deleteFile(); } },
        { "a file that is not XML", [] { preferencesFile().replaceWithText ("not <a> properties file\x01"); } },
        { "a device state that is not XML", [] { seedDeviceState ("<DEVICESETUP deviceType="); } },
        { "a device that is gone",
          [] { seedDeviceState ("<DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"gone\"/>"); } },
        { "a device type that does not exist",
          [] { seedDeviceState ("<DEVICESETUP deviceType=\"Nothing\" audioOutputDeviceName=\"gone\"/>"); } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        application.reset();
        row.prepare();
        application = std::make_unique<OrvaneStandaloneWindowApplication>();
        application->createPreferences();

        auto& w = openWindow();
        EXPECT_TRUE (w.isVisible());
        ASSERT_NE (w.getProcessor(), nullptr);
        ASSERT_NE (w.getDeviceManager(), nullptr);

        // The default device of whatever this machine has, or none.
        if (auto* device = w.getDeviceManager()->getCurrentAudioDevice())
        {
            EXPECT_NE (device->getName(), "gone");
            EXPECT_LE (device->getActiveOutputChannels().countNumberOfSetBits(), 2);
        }

        EXPECT_TRUE (w.perform (juce::ApplicationCommandTarget::InvocationInfo (0x20003)));
        EXPECT_NE (w.getProcessor(), nullptr);
        window.reset();
    }
}

namespace
{
class MainWindowOnFourOutputs : public MainWindow
{
protected:
    static void SetUpTestSuite() { startServer (4); }
};
} // namespace

TEST_F (MainWindowOnFourOutputs, AStoredSetupWithMoreOutputsIsNarrowedToTwo)
{
    // JACK reports a port as active once its connection is made; on a
    // heavily loaded machine a connection request can time out, and the
    // device then opens with fewer outputs than asked. Such an open is tried
    // again (with the stored setup seeded again); every attempt is reported.
    juce::StringArray opened;
    juce::AudioIODevice* device = nullptr;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        window.reset();
        application.reset();
        seedDeviceState ("<DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\" audioInputDeviceName=\"\""
                         " audioDeviceRate=\"48000\" audioDeviceOutChans=\"1111\"/>");
        application = std::make_unique<OrvaneStandaloneWindowApplication>();
        application->createPreferences();

        device = openWindow().getDeviceManager()->getCurrentAudioDevice();
        ASSERT_NE (device, nullptr);
        testsupport::pumpMessages ([device] { return device->getActiveOutputChannels().countNumberOfSetBits() >= 2; }, 10000);
        const auto active = device->getActiveOutputChannels().toInteger();
        opened.add (juce::String (active));
        // More than two active outputs would be the fault itself: no retry.
        if (active == 0x3 || device->getActiveOutputChannels().countNumberOfSetBits() > 2)
            break;
    }

    auto& w = *window;
    EXPECT_EQ (device->getOutputChannelNames().size(), 4);
    EXPECT_EQ (device->getActiveOutputChannels().toInteger(), 0x3) << "active outputs per open: " << opened.joinIntoString (", ");

    w.getPlayer().handleIncomingMidiMessage (nullptr, timed (juce::MidiMessage::noteOn (1, 60, 1.0f)));
    EXPECT_TRUE (soundsWithin (*w.getDeviceManager(), 15000));

    // The narrowed setup is what is kept.
    window.reset();
    const auto setup = juce::parseXML (settings().getValue ("audioDeviceState"));
    ASSERT_NE (setup, nullptr);
    EXPECT_EQ (setup->getStringAttribute ("audioDeviceOutChans"), "11");
}

TEST_F (MainWindow, APreferencesFolderThatCannotBeWrittenIsNotAnError)
{
    application.reset();
    homeFolder().getChildFile (".config").deleteRecursively();
    const auto blocker = homeFolder().getChildFile (".config/Orvane2");
    blocker.getParentDirectory().createDirectory();
    ASSERT_TRUE (blocker.replaceWithText ("a file where the folder should be"));

    application = std::make_unique<OrvaneStandaloneWindowApplication>();
    application->initialise ({});
    ASSERT_NE (application->getMainWindow(), nullptr);
    EXPECT_TRUE (application->getMainWindow()->isVisible());

    // The window says, in the menu bar's row, that nothing will be kept.
    const auto& notice = application->getMainWindow()->getStorageNotice();
    EXPECT_TRUE (notice.isShowing());
    EXPECT_EQ (notice.getText(), "Sound and presets cannot be saved: ~/.config/Orvane2 cannot be made (a file stands in its place)");
    const auto* bar = application->getMainWindow()->getMenuBarComponent();
    ASSERT_NE (bar, nullptr);
    EXPECT_EQ (notice.getBounds().getY(), bar->getY());
    EXPECT_EQ (notice.getRight(), bar->getRight() - 10);
    application.reset();

    EXPECT_TRUE (blocker.existsAsFile());
    EXPECT_EQ (blocker.loadFileAsString(), "a file where the folder should be");
}

namespace
{
// No JACK server of that name and none started on demand; the machine's ALSA
// devices are whatever it has (the build machines have none).
void useAbsentJackServer()
{
    ::setenv ("JACK_DEFAULT_SERVER", uniqueName ("orvane-absent").c_str(), 1);
    ::setenv ("JACK_NO_START_SERVER", "1", 1);
}

int numProcessorsMade = 0;

juce::AudioProcessor* countingProcessorFactory()
{
    ++numProcessorsMade;
    return createPluginFilter();
}

struct QuitPath
{
    const char* what;
    void (*ask) (OrvaneStandaloneWindowApplication&);
};

const QuitPath quitPaths[] = {
    { "the window's close button", [] (OrvaneStandaloneWindowApplication& a) { a.getMainWindow()->closeButtonPressed(); } },
    { "the system's quit request", [] (OrvaneStandaloneWindowApplication& a) { a.systemRequestedQuit(); } },
};

// In a child process, since a quit request stops the message loop of the
// whole process. Exit code 0 when everything held.
void askToQuitAndExit (const QuitPath& path)
{
    useAbsentJackServer();
    int failures = 0;
    {
        OrvaneStandaloneWindowApplication application;
        application.initialise ({});
        failures += application.getMainWindow() == nullptr;
        failures += juce::MessageManager::getInstance()->hasStopMessageBeenSent();

        path.ask (application);
        failures += ! juce::MessageManager::getInstance()->hasStopMessageBeenSent();
        failures += application.getMainWindow() == nullptr;   // only asked; the loop ends it
    }

    // The application's destructor ran the window's: all four keys on disk.
    const auto keys = keysOnDisk();
    for (const char* key : { "windowX", "windowY", "audioDeviceState", "filterState" })
        failures += ! keys.contains (key);

    StandaloneEnvironment::removeFolders();
    std::_Exit (failures);
}
} // namespace

TEST (MainWindowQuit, TheCloseButtonAndTheSystemAskToQuitAndEndInTheSameShutdown)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    for (const auto& path : quitPaths)
    {
        SCOPED_TRACE (path.what);
        EXPECT_EXIT (askToQuitAndExit (path), ::testing::ExitedWithCode (0), "");
    }
}

TEST (MainWindowWithoutDevices, TheWindowOpensAndItsCommandsWorkWithNoAudioDevice)
{
    useAbsentJackServer();
    homeFolder().getChildFile (".config").deleteRecursively();

    numProcessorsMade = 0;
    OrvaneMainWindow::setProcessorFactory (&countingProcessorFactory);

    auto application = std::make_unique<OrvaneStandaloneWindowApplication>();
    application->createPreferences();
    testsupport::StderrCapture errors;
    auto window = std::make_unique<OrvaneMainWindow>();
    EXPECT_EQ (numProcessorsMade, 1);
    auto& devices = *window->getDeviceManager();
    const bool noDevice = devices.getCurrentAudioDevice() == nullptr;
    if (! noDevice)
        std::printf ("this machine has an audio device (%s): only the parts that hold anyway are checked\n",
                     devices.getCurrentAudioDevice()->getName().toRawUTF8());

    EXPECT_TRUE (window->isVisible());
    ASSERT_NE (window->getProcessor(), nullptr);
    EXPECT_EQ (window->getContentComponent(), window->getProcessor()->getActiveEditor());
    if (noDevice)
    {
        // One line on stderr says so, with the reasons.
        const auto text = errors.text();
        EXPECT_NE (text.find ("Orvane2: no audio output can be opened (No ALSA output device found; No JACK server is running)"),
                   std::string::npos) << text;
    }
    // The window says so in the menu bar's row, legibly, beside "Options".
    const auto& notice = window->getAudioOutputNotice();
    EXPECT_EQ (notice.isVisible(), noDevice);
    if (noDevice)
    {
        EXPECT_EQ (notice.getText(), "No audio output: choose a device in Options > Audio & Midi Settings");
        EXPECT_GE (notice.getFont().getHeight(), 14.0f);
        auto* bar = window->getMenuBarComponent();
        ASSERT_NE (bar, nullptr);
        EXPECT_TRUE (bar->getBounds().contains (notice.getBounds())) << notice.getBounds().toString();
        EXPECT_GE (notice.getX(), bar->getX() + 120);   // clear of "Options"
        EXPECT_GE (notice.getWidth(), notice.getFont().getStringWidth (notice.getText()));
        EXPECT_FALSE (notice.getBounds().intersects (window->getContentComponent()->getBounds()));
    }

    // The settings dialog opens on the device manager, where a device can be
    // chosen, and says in plain words why the chosen type has no output.
    juce::Component::SafePointer<juce::DialogWindow> dialog (window->showAudioSettingsDialog());
    ASSERT_NE (dialog.getComponent(), nullptr);
    auto* selector = dynamic_cast<ZEKAudioDeviceSelectorComponent*> (dialog->getContentComponent());
    ASSERT_NE (selector, nullptr);
    if (noDevice)
    {
        const auto& words = selector->getMissingOutputNotice();
        EXPECT_TRUE (words.isVisible());
        const auto type = devices.getCurrentAudioDeviceType();
        EXPECT_TRUE (type == "ALSA" || type == "JACK") << type;
        EXPECT_TRUE (words.text.startsWith (type == "JACK" ? "No JACK server is running" : "No ALSA output device found")) << words.text;
        EXPECT_TRUE (selector->getLocalBounds().contains (words.getBounds()));
        EXPECT_GE (words.getHeight(), (int) words.font.getHeight());
        if (auto* midi = selector->getMidiInputSelectorListBox())
        {
            EXPECT_FALSE (midi->getBounds().intersects (words.getBounds()));
        }
    }
    dialog->exitModalState (0);
    EXPECT_TRUE (testsupport::pumpMessages ([&] { return dialog.getComponent() == nullptr; }, 15000));

    // Reset makes a new processor and gives it to the player.
    EXPECT_TRUE (window->perform (juce::ApplicationCommandTarget::InvocationInfo (0x20003)));
    EXPECT_EQ (numProcessorsMade, 2);
    ASSERT_NE (window->getProcessor(), nullptr);
    EXPECT_EQ (window->getPlayer().getCurrentProcessor(), window->getProcessor());

    // No device, no state: the key is written empty.
    window.reset();
    auto& settings = *application->getPreferences()->getUserSettings();
    EXPECT_TRUE (settings.containsKey ("audioDeviceState"));
    if (noDevice)
    {
        EXPECT_EQ (settings.getValue ("audioDeviceState"), juce::String());
    }
    application.reset();
    OrvaneMainWindow::setProcessorFactory (nullptr);
}

// Choosing JACK in the dialog while no server runs: the words say there is
// none and what to do; choosing ALSA with no sound card says that instead.
TEST (MainWindowWithoutDevices, TheSettingsDialogSaysWhyTheChosenTypeHasNoOutput)
{
    useAbsentJackServer();
    homeFolder().getChildFile (".config").deleteRecursively();
    auto application = std::make_unique<OrvaneStandaloneWindowApplication>();
    application->createPreferences();
    auto window = std::make_unique<OrvaneMainWindow>();
    auto& devices = *window->getDeviceManager();

    juce::Component::SafePointer<juce::DialogWindow> dialog (window->showAudioSettingsDialog());
    ASSERT_NE (dialog.getComponent(), nullptr);
    auto* selector = dynamic_cast<ZEKAudioDeviceSelectorComponent*> (dialog->getContentComponent());
    ASSERT_NE (selector, nullptr);
    const auto& words = selector->getMissingOutputNotice();

    struct Row
    {
        const char* type;
        const char* start;
    };
    for (const auto& row : { Row { "JACK", "No JACK server is running. Start one" }, Row { "ALSA", "No ALSA output device found." } })
    {
        SCOPED_TRACE (row.type);
        devices.setCurrentAudioDeviceType (row.type, true);
        if (devices.getCurrentAudioDevice() != nullptr)
        {
            std::printf ("this machine has a %s device: no words to check\n", row.type);
            continue;
        }
        EXPECT_TRUE (testsupport::pumpMessages ([&] { return words.text.startsWith (row.start); }, 5000)) << words.text;
        EXPECT_TRUE (words.isVisible());
        // The MIDI inputs below the words, whole, with their own words on them.
        if (auto* midi = selector->getMidiInputSelectorListBox())
        {
            EXPECT_TRUE (selector->getLocalBounds().contains (midi->getBounds())) << midi->getBounds().toString();
            EXPECT_GE (midi->getY(), words.getBottom());
            if (selector->getNoMidiInputsLabel().isVisible())
            {
                EXPECT_TRUE (midi->getBounds().contains (selector->getNoMidiInputsLabel().getBounds()));
            }
        }
    }

    dialog->exitModalState (0);
    EXPECT_TRUE (testsupport::pumpMessages ([&] { return dialog.getComponent() == nullptr; }, 15000));
    window.reset();
    application.reset();
}

// The user starts the application with no JACK server, starts one, then
// chooses JACK in the dialog: it plays on the server's "system" output, as
// the dialog shows, without a further choice (JUCE alone kept the list of
// JACK outputs it read before the server ran, empty, and opened nothing).
namespace
{
juce::ComboBox* findComboBoxListing (juce::Component& parent, const juce::String& item)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* box = dynamic_cast<juce::ComboBox*> (child))
            for (int i = 0; i < box->getNumItems(); ++i)
                if (box->getItemText (i) == item)
                    return box;
        if (auto* found = findComboBoxListing (*child, item))
            return found;
    }
    return nullptr;
}

bool showsText (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* box = dynamic_cast<juce::ComboBox*> (child); box != nullptr && box->getText() == text)
            return true;
        if (showsText (*child, text))
            return true;
    }
    return false;
}
} // namespace

TEST (MainWindowJackStartedLater, ChoosingJackInTheDialogPlaysOnTheServersSystemOutput)
{
    useAbsentJackServer();
    const std::string serverName = juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).toStdString();
    homeFolder().getChildFile (".config").deleteRecursively();
    auto application = std::make_unique<OrvaneStandaloneWindowApplication>();
    application->createPreferences();
    auto window = std::make_unique<OrvaneMainWindow>();
    auto& devices = *window->getDeviceManager();
    if (auto* device = devices.getCurrentAudioDevice())
        std::printf ("this machine has an audio device (%s %s)\n", device->getTypeName().toRawUTF8(), device->getName().toRawUTF8());

    // The server comes after the application's start.
    JackDummyServer server (serverName);
    ASSERT_TRUE (server.isRunning()) << "jackd did not start";

    juce::Component::SafePointer<juce::DialogWindow> dialog (window->showAudioSettingsDialog());
    ASSERT_NE (dialog.getComponent(), nullptr);
    auto* selector = dynamic_cast<ZEKAudioDeviceSelectorComponent*> (dialog->getContentComponent());
    ASSERT_NE (selector, nullptr);
    auto* types = findComboBoxListing (*selector, "JACK");
    ASSERT_NE (types, nullptr) << "no device type box";
    int jack = 0;
    for (int i = 0; i < types->getNumItems(); ++i)
        if (types->getItemText (i) == "JACK")
            jack = types->getItemId (i);
    types->setSelectedId (jack, juce::sendNotificationSync);   // as the user's choice does

    const auto playsOnJack = [&]
    {
        auto* device = devices.getCurrentAudioDevice();
        return device != nullptr && device->getTypeName() == "JACK";
    };
    ASSERT_TRUE (testsupport::pumpMessages (playsOnJack, 20000)) << "choosing JACK opened no output";
    EXPECT_EQ (devices.getCurrentAudioDevice()->getName(), "system");
    EXPECT_TRUE (testsupport::pumpMessages ([&] { return showsText (*selector, "system"); }, 5000)) << "the dialog does not show it";
    EXPECT_FALSE (selector->getMissingOutputNotice().isVisible()) << selector->getMissingOutputNotice().text;
    EXPECT_FALSE (window->getAudioOutputNotice().isVisible());

    // It sounds.
    window->getPlayer().handleIncomingMidiMessage (nullptr, timed (juce::MidiMessage::noteOn (1, 60, 1.0f)));
    auto meter = devices.getOutputLevelGetter();
    EXPECT_TRUE (testsupport::pumpMessages ([&] { return meter->getCurrentLevel() > 1.0e-3; }, 15000)) << "no sound";

    dialog->exitModalState (0);
    EXPECT_TRUE (testsupport::pumpMessages ([&] { return dialog.getComponent() == nullptr; }, 15000));

    // The choice is the setup kept.
    window.reset();
    const auto kept = juce::parseXML (application->getPreferences()->getUserSettings()->getValue ("audioDeviceState"));
    ASSERT_NE (kept, nullptr);
    EXPECT_EQ (kept->getStringAttribute ("deviceType"), "JACK");
    EXPECT_EQ (kept->getStringAttribute ("audioOutputDeviceName"), "system");
    application.reset();
}

// A start without a JACK server, JACK chosen before: libjack's own lines
// ("Cannot connect to server socket", ...) stay off the terminal, and one
// line of the application's says what is missing. In a child process, so
// that libjack's handlers are as a new process has them.
namespace
{
void startWithoutTheJackServerAndExit()
{
    useAbsentJackServer();
    homeFolder().getChildFile (".config").deleteRecursively();
    juce::StringPairArray values;
    values.set ("audioDeviceState", jackDeviceState());
    writePreferences (values);

    std::string said;
    {
        testsupport::StderrCapture errors;
        auto application = std::make_unique<OrvaneStandaloneWindowApplication>();
        application->createPreferences();
        auto window = std::make_unique<OrvaneMainWindow>();
        window.reset();
        application.reset();
        said = errors.text();
    }

    int failures = 0, aboutTheOutput = 0;
    juce::StringArray lines;
    lines.addLines (said);
    lines.removeEmptyStrings();
    for (const auto& line : lines)
    {
        failures += ! line.startsWith ("Orvane2: ");
        aboutTheOutput += line.contains ("audio output");
    }
    failures += aboutTheOutput != 1;
    const bool namesJack = said.find ("No JACK server is running") != std::string::npos || said.find ("(JACK)") != std::string::npos;
    failures += ! namesJack;
    if (failures != 0)
        std::fprintf (stderr, "standard error said:\n%s", said.c_str());
    StandaloneEnvironment::removeFolders();
    std::_Exit (failures);
}
} // namespace

TEST (MainWindowWithoutAJackServer, LibjacksOwnLinesStayOffTheTerminalAndOneLineSaysWhatIsMissing)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (startWithoutTheJackServerAndExit(), ::testing::ExitedWithCode (0), "");
}

//==============================================================================
// JUCE parses the preferences file itself and loops for ever on some texts,
// so the application checks it first. Each row runs in a child process with
// a time limit, so a hang fails the row instead of the run.
namespace
{
std::string nested (int levels)
{
    std::string s;
    for (int i = 0; i < levels; ++i)
        s += "<a>";
    for (int i = 0; i < levels; ++i)
        s += "</a>";
    return s;
}
} // namespace

TEST (MainWindowPreferencesFile, AnUnreadableFileIsMovedAsideAndTheDefaultsUsed)
{
    struct Row
    {
        const char* what;
        std::string text;
        const char* reason;   // null: read as it is
        int keys;
    };

    const Row rows[] = {
        { "an instruction followed by text", "<PROPERTIES><?x?>t</PROPERTIES>", "holds a processing instruction", 0 },
        { "an instruction at the end", "<PROPERTIES><VALUE name=\"a\" val=\"1\"/><?x?></PROPERTIES>",
          "holds a processing instruction", 0 },
        { "too deep", nested (80), "too deep", 0 },
        { "not UTF-8", "<PROPERTIES><VALUE name=\"\xc0\x80\" val=\"1\"/></PROPERTIES>", "not a stored document", 0 },
        { "binary", std::string ("PROP\x01\0\0\0\x01\0\0\0", 12), "not a stored document", 0 },
        { "JUCE's own file", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"a\" val=\"1\"/>\n</PROPERTIES>\n",
          nullptr, 1 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto file = preferencesFile();
        const auto aside = file.getSiblingFile ("Orvane2.settings.bad");
        file.getParentDirectory().createDirectory();
        aside.deleteFile();
        ASSERT_TRUE (file.replaceWithData (row.text.data(), row.text.size()));

        testsupport::StderrCapture errors;
        const auto status = testsupport::runInChild ([] {
            OrvaneStandaloneWindowApplication application;
            application.createPreferences();
            auto* settings = application.getPreferences()->getUserSettings();
            return settings != nullptr ? settings->getAllProperties().size() : 99;
        }, 10000);
        if (! status)
        {
            ADD_FAILURE() << "reading the preferences hangs";
            continue;
        }

        ASSERT_TRUE (WIFEXITED (*status));
        EXPECT_EQ (WEXITSTATUS (*status), row.keys);

        const auto text = errors.text();
        if (row.reason == nullptr)
        {
            EXPECT_FALSE (aside.exists());
            EXPECT_EQ (text, "");
            continue;
        }

        // Kept byte for byte beside, never deleted; one line says why.
        juce::MemoryBlock kept;
        ASSERT_TRUE (aside.loadFileAsData (kept));
        EXPECT_EQ (std::string (static_cast<const char*> (kept.getData()), kept.getSize()), row.text);
        EXPECT_FALSE (file.exists());
        EXPECT_NE (text.find (row.reason), std::string::npos) << text;
        EXPECT_NE (text.find ("Orvane2.settings.bad"), std::string::npos) << text;
        EXPECT_EQ (std::count (text.begin(), text.end(), '\n'), 1) << text;
    }
    preferencesFile().deleteFile();
    preferencesFile().getSiblingFile ("Orvane2.settings.bad").deleteFile();
}

//==============================================================================
namespace
{
// A window's content as the editor's main panel is: a drag container with
// a control, a text field and, while a drag runs, a focusable image on top.
class FocusTestContainer : public juce::Component, public juce::DragAndDropContainer
{
public:
    FocusTestContainer()
    {
        setSize (200, 100);
        for (auto* c : { (juce::Component*) &control, (juce::Component*) &field, (juce::Component*) &dragImage })
            addAndMakeVisible (c);
        dragImage.setWantsKeyboardFocus (true);
        dragImage.setAlwaysOnTop (true);
    }

    juce::TextButton control { "control" };
    juce::TextEditor field { "field" };
    juce::Component dragImage;
};

struct FocusCase
{
    const char* name;
    std::function<juce::Component* (juce::Component& window, FocusTestContainer&, juce::Component& otherWindow)> focused;
    bool keepsNotes;
};

class MainWindowFocusRule : public ::testing::TestWithParam<FocusCase>
{
};

TEST_P (MainWindowFocusRule, HeldNotesSurviveOnlyInsideTheWindow)
{
    juce::Component window;
    window.setSize (200, 120);
    FocusTestContainer content;
    window.addAndMakeVisible (content);
    juce::Component otherWindow;

    const auto& row = GetParam();
    EXPECT_EQ (OrvaneMainWindow::focusStaysInside (window, row.focused (window, content, otherWindow)), row.keepsNotes);
}

const FocusCase focusCases[] = {
    { "drag_image_in_the_window", [] (juce::Component&, FocusTestContainer& c, juce::Component&) { return &c.dragImage; }, true },
    { "a_control_in_the_window", [] (juce::Component&, FocusTestContainer& c, juce::Component&) { return (juce::Component*) &c.control; }, true },
    { "the_window_itself", [] (juce::Component& w, FocusTestContainer&, juce::Component&) { return &w; }, true },
    { "a_text_field_of_ours", [] (juce::Component&, FocusTestContainer& c, juce::Component&) { return (juce::Component*) &c.field; }, false },
    { "another_window", [] (juce::Component&, FocusTestContainer&, juce::Component& o) { return &o; }, false },
    { "another_application", [] (juce::Component&, FocusTestContainer&, juce::Component&) { return (juce::Component*) nullptr; }, false },
};

INSTANTIATE_TEST_SUITE_P (Moves, MainWindowFocusRule, ::testing::ValuesIn (focusCases),
                          [] (const ::testing::TestParamInfo<FocusCase>& info) { return std::string (info.param.name); });
} // namespace

//==============================================================================
// A stored setup that opens no output gives way to the stored type's default
// output, then to the first type that has one; stderr says which, and the
// working setup is what the window keeps.
namespace
{
struct FallbackRow
{
    const char* name;
    const char* stored;
};

const FallbackRow fallbackRows[] = {
    { "no_output_chosen", "<DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"\" audioInputDeviceName=\"\"/>" },
    { "a_device_that_is_gone", "<DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"gone\" audioInputDeviceName=\"\"/>" },
    { "a_type_that_does_not_exist", "<DEVICESETUP deviceType=\"Nothing\" audioOutputDeviceName=\"\"/>" },
    { "alsa_without_a_device", "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"\" audioInputDeviceName=\"\"/>" },
};

class MainWindowFallback : public MainWindow, public ::testing::WithParamInterface<FallbackRow> {};
} // namespace

TEST_P (MainWindowFallback, AStoredSetupThatOpensNoOutputGivesWayToOneThatDoes)
{
    const auto& row = GetParam();
    application.reset();
    seedDeviceState (row.stored);
    application = std::make_unique<OrvaneStandaloneWindowApplication>();
    application->createPreferences();

    testsupport::StderrCapture errors;
    auto& w = openWindow();
    auto* device = w.getDeviceManager()->getCurrentAudioDevice();
    ASSERT_NE (device, nullptr) << "still no output";
    const juce::String openedType = device->getTypeName(), openedName = device->getName();
    const auto opened = openedType + " \"" + openedName + "\"";
    // The stored type's own default comes first (ALSA has none on the
    // machines the tests run on; where it has one, that is what opens).
    if (juce::String (row.stored).contains ("JACK"))
        expectJackDeviceRunning (*w.getDeviceManager());
    EXPECT_FALSE (w.getAudioOutputNotice().isVisible());

    const auto text = errors.text();
    const auto line = "playing on " + opened + " instead";
    EXPECT_NE (text.find (line.toStdString()), std::string::npos) << text;

    // It sounds.
    w.getPlayer().handleIncomingMidiMessage (nullptr, timed (juce::MidiMessage::noteOn (1, 60, 1.0f)));
    EXPECT_TRUE (soundsWithin (*w.getDeviceManager(), 15000));

    // What is kept is the setup that works.
    window.reset();
    const auto kept = juce::parseXML (settings().getValue ("audioDeviceState"));
    ASSERT_NE (kept, nullptr);
    EXPECT_EQ (kept->getStringAttribute ("deviceType"), openedType) << kept->toString();
    EXPECT_EQ (kept->getStringAttribute ("audioOutputDeviceName"), openedName) << kept->toString();
}

INSTANTIATE_TEST_SUITE_P (Stored, MainWindowFallback, ::testing::ValuesIn (fallbackRows),
                          [] (const ::testing::TestParamInfo<FallbackRow>& info) { return std::string (info.param.name); });

//==============================================================================
// The window opens where it was when that place is on a connected screen.
TEST_F (MainWindow, TheWindowOpensWhereItWasOrCentredWhenThatIsOffEveryScreen)
{
    struct Row
    {
        const char* x;
        const char* y;
        bool kept;
    };
    const Row rows[] = {
        { "100", "120", true },
        { "0", "0", true },
        { "-5000", "300", false },
        { "30000", "30000", false },
        { "100", "", false },
        { "a", "120", false },
    };

    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::string (row.x) + "," + row.y);
        settings().setValue ("windowX", row.x);
        settings().setValue ("windowY", row.y);
        auto& w = openWindow();
        if (row.kept)
        {
            EXPECT_EQ (w.getPosition(), juce::Point<int> (juce::String (row.x).getIntValue(), juce::String (row.y).getIntValue()));
        }
        else
        {
            EXPECT_NEAR (w.getBounds().getCentreX(), area.getCentreX(), 1);
            EXPECT_NEAR (w.getBounds().getCentreY(), area.getCentreY(), 1);
        }
        window.reset();
    }
}

//==============================================================================
// The sound of the last quit comes back at the next start: the sound with its
// connections, the preset's name, whether it is a new one, and its mark of
// a change, which comes from comparing the sound with its file.
namespace
{
int attackIndex()
{
    return getGlobalParameterIndex (ProgramType::Voice, ModuleType::AdsrEnvelope, 1, "Attack");
}

ZEKPresetManagerInterface& libraryOf (OrvaneMainWindow& w)
{
    return *dynamic_cast<ZEKAudioProcessor*> (w.getProcessor())->getPresetManager();
}

// The current sound as the state holds it (the preset but its "info").
juce::String stateSound (juce::AudioProcessor& processor, bool* unsaved = nullptr)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    const auto state = readXmlBlob (block.getData(), (int) block.getSize());
    auto* preset = state != nullptr ? state->getChildByName ("Orvane_Preset") : nullptr;
    if (preset == nullptr)
        return {};
    if (unsaved != nullptr)
        *unsaved = state->getIntAttribute ("currentprogramunsaved") == 1;
    juce::String sound;
    for (auto* child : preset->getChildIterator())
        if (! child->hasTagName ("info"))
            sound << child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) << "\n";
    return sound;
}

OrvaneAudioProcessor& productOf (OrvaneMainWindow& w)
{
    return *dynamic_cast<OrvaneAudioProcessor*> (w.getProcessor());
}

struct LastSoundRow
{
    const char* name;
    bool newPreset;       // "new" before the edit, else "Alpha" loaded
    bool editValue;       // the attack turned
    bool addConnection;
    bool deleteFile;      // Alpha's file deleted before the restart
    const char* expectedName;
    bool expectedNew;
    bool expectedModified;
};

const LastSoundRow lastSoundRows[] = {
    { "a_saved_preset_unchanged", false, false, false, false, "Alpha", false, false },
    { "a_saved_preset_with_a_value_changed", false, true, false, false, "Alpha", false, true },
    { "a_saved_preset_with_a_connection_added", false, false, true, false, "Alpha", false, true },
    { "a_new_preset_unchanged", true, false, false, false, "untitled", true, false },
    { "a_new_preset_with_a_value_changed", true, true, false, false, "untitled", true, true },
    { "a_changed_preset_whose_file_is_gone", false, true, false, true, "Alpha", true, true },
    { "an_unchanged_preset_whose_file_is_gone", false, false, false, true, "Alpha", true, true },
};

// The product's preset library in an empty presets folder.
class MainWindowWithLibrary : public MainWindow
{
protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        installPresetLibrary();
        presetsFolder().deleteRecursively();
    }

    void TearDown() override
    {
        MainWindow::TearDown();
        StandInPresetManager::install();
        presetsFolder().deleteRecursively();
    }

    static juce::File presetsFolder()
    {
        return juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {})).getChildFile ("ZEK/Orvane-2/Presets");
    }
};

class MainWindowLastSound : public MainWindowWithLibrary, public ::testing::WithParamInterface<LastSoundRow> {};
} // namespace

TEST_P (MainWindowLastSound, TheSoundOfTheLastQuitComesBack)
{
    const auto& row = GetParam();
    const int attack = attackIndex();
    ASSERT_GE (attack, 0);

    // A library of two: "Aardvark" is what a start loads first; "Alpha" is
    // the preset the user works on.
    std::string before;
    float attackBefore = 0.0f;
    {
        auto& w = openWindow();
        auto& library = libraryOf (w);
        auto& processor = productOf (w);
        ASSERT_EQ (library.savePresetAs ("Aardvark", "User"), SaveResult::saved);
        if (! row.newPreset)
        {
            processor.setParameter (attack, 0.8f);   // Alpha differs from Aardvark
            testsupport::drainMessages();
            ASSERT_EQ (library.savePresetAs ("Alpha", "User"), SaveResult::saved);
        }
        else
        {
            library.newPreset();
        }
        testsupport::drainMessages();

        if (row.editValue)
            processor.setParameter (attack, 0.25f);
        if (row.addConnection)
        {
            auto* synthesizer = synthesizerOf (&processor);
            ASSERT_NE (synthesizer->addConnection (synthesizer->getModuleIdentifier (2), 0,
                                                   synthesizer->getModuleIdentifier (41), 1, 1, 0.5f),
                       nullptr);
        }
        testsupport::drainMessages();
        before = stateSound (processor).toStdString();
        attackBefore = processor.getParameter (attack);
        ASSERT_FALSE (before.empty());
        window.reset();
    }
    if (row.deleteFile)
    {
        ASSERT_TRUE (presetsFolder().getChildFile ("User/Alpha.op2").deleteFile());
    }

    testsupport::StderrCapture errors;
    auto& w = openWindow();
    auto& library = libraryOf (w);
    auto* current = library.getCurrentPreset();
    ASSERT_NE (current, nullptr);
    EXPECT_EQ (current->name, row.expectedName);
    EXPECT_EQ (library.isCurrentPresetNew(), row.expectedNew);
    EXPECT_EQ (current->modified, row.expectedModified);

    // The same sound, connections included, as the state holds it.
    bool unsaved = false;
    EXPECT_EQ (stateSound (productOf (w), &unsaved).toStdString(), before);
    EXPECT_EQ (unsaved, row.expectedNew);
    EXPECT_EQ (productOf (w).getParameter (attack), attackBefore);

    // The mark holds once the messages of the restore are delivered.
    testsupport::drainMessages();
    EXPECT_EQ (library.getCurrentPreset()->modified, row.expectedModified);
    EXPECT_EQ (errors.text().find ("not read"), std::string::npos) << errors.text();
}

INSTANTIATE_TEST_SUITE_P (Sounds, MainWindowLastSound, ::testing::ValuesIn (lastSoundRows),
                          [] (const ::testing::TestParamInfo<LastSoundRow>& info) { return std::string (info.param.name); });

// A kept sound that does not read is set aside under its own key with one
// stderr line, and the start is the usual one (the library's first preset).
TEST_F (MainWindowLastSound, AKeptSoundThatDoesNotReadIsSetAsideAndTheStartIsTheUsualOne)
{
    {
        auto& w = openWindow();
        ASSERT_EQ (libraryOf (w).savePresetAs ("Aardvark", "User"), SaveResult::saved);
        window.reset();
    }
    const auto good = settings().getValue ("filterState");
    ASSERT_TRUE (good.isNotEmpty());

    struct Row
    {
        const char* what;
        juce::String text;
        const char* reason;
    };
    const Row rows[] = {
        { "truncated", good.dropLastCharacters (40), "truncated" },
        { "not base 64", "12.!!!!!!!!!!!!!!!!", "not in the stored form" },
        { "a huge size", "2000000000." + good.fromFirstOccurrenceOf (".", false, false), "too large" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        settings().setValue ("filterState", row.text);
        settings().removeValue ("filterState.bad");

        testsupport::StderrCapture errors;
        auto& w = openWindow();
        const auto text = errors.text();
        EXPECT_EQ (std::count (text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_NE (text.find ("the sound kept at the last quit is not read (" + std::string (row.reason)), std::string::npos) << text;
        // Where it was set aside: the key and the preferences file it is in.
        EXPECT_NE (text.find ("set aside as \"filterState.bad\" in \"" + preferencesFile().getFullPathName().toStdString() + "\""),
                   std::string::npos) << text;
        EXPECT_FALSE (settings().containsKey ("filterState"));
        EXPECT_EQ (settings().getValue ("filterState.bad"), row.text);

        auto* current = libraryOf (w).getCurrentPreset();
        ASSERT_NE (current, nullptr);
        EXPECT_EQ (current->name, "Aardvark");
        EXPECT_FALSE (current->modified);
        window.reset();
        // The quit keeps the sound it had.
        EXPECT_TRUE (savedsound::read (settings().getValue ("filterState")).isUsable());
    }
}

//==============================================================================
// The sound of the last quit comes back whatever became of its preset since:
// the state holds the whole sound. Without a library preset of the state's
// UID and name (or with its file gone) it is a new preset under the state's
// name; the library's files stay as they are.
namespace
{
enum class SinceQuit
{
    nothing,
    itsFileRemoved,
    itsBankRemoved,
    anotherFileRemoved,
    itsBankReadOnly,       // while the start reads the library
    anotherLibrary,        // another machine's "Pad One", its own UID
    aCopyCarriesItsUid,    // "Keys Four" made from a copy of Pad One's file
    aSessionOnAReadOnlyBank   // failed star and delete, another preset gone behind its back
};

struct RestartRow
{
    const char* name;
    SinceQuit change;
    bool expectedNew;
};

void PrintTo (const RestartRow& row, std::ostream* out) { *out << row.name; }

const RestartRow restartRows[] = {
    { "its_record_present", SinceQuit::nothing, false },
    { "its_file_removed", SinceQuit::itsFileRemoved, true },
    { "its_bank_removed", SinceQuit::itsBankRemoved, true },
    { "another_presets_file_removed", SinceQuit::anotherFileRemoved, false },
    { "its_bank_read_only", SinceQuit::itsBankReadOnly, false },
    { "state_from_another_library", SinceQuit::anotherLibrary, true },
    { "a_copied_file_carries_its_uid", SinceQuit::aCopyCarriesItsUid, false },
    { "after_a_session_on_a_read_only_bank", SinceQuit::aSessionOnAReadOnlyBank, false },
};

class MainWindowRestart : public MainWindowWithLibrary, public ::testing::WithParamInterface<RestartRow>
{
protected:
    static juce::File padFile() { return presetsFolder().getChildFile ("Pads/Pad One.op2"); }
    static juce::File keysFile() { return presetsFolder().getChildFile ("Keys/Keys Four.op2"); }

    // Rewrites the UID in a preset file's info.
    static void setUid (const juce::File& file, const juce::String& uid)
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (file.loadFileAsData (data));
        auto document = readXmlBlob (data.getData(), (int) data.getSize());
        ASSERT_NE (document, nullptr);
        document->getChildByName ("info")->setAttribute ("UID", uid);
        juce::MemoryBlock stored;
        writeXmlBlob (*document, stored);
        ASSERT_TRUE (file.replaceWithData (stored.getData(), stored.getSize()));
    }

    static juce::String uidOf (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        auto document = readXmlBlob (data.getData(), (int) data.getSize());
        return document != nullptr ? document->getChildByName ("info")->getStringAttribute ("UID") : juce::String();
    }

    // Three notes played straight through the window's processor, the
    // device's player set aside.
    static std::vector<float> renderNotes (OrvaneMainWindow& w)
    {
        static const testsupport::Score chord { "Chord", { { 48, 0.02, 0.27 }, { 55, 0.02, 0.27 }, { 64, 0.02, 0.27 } }, 0.48 };
        auto& processor = *w.getProcessor();
        w.getPlayer().setProcessor (nullptr);
        processor.prepareToPlay (48000.0, 256);
        return testsupport::play (processor, chord, 48000.0);
    }
};
} // namespace

TEST_P (MainWindowRestart, TheSoundOfTheLastQuitComesBackUnderItsName)
{
    const auto& row = GetParam();
    const int attack = attackIndex();
    ASSERT_GE (attack, 0);

    std::string before;
    std::vector<float> played;
    {
        auto& w = openWindow();
        auto& library = libraryOf (w);
        auto& processor = productOf (w);
        processor.setParameter (attack, 0.95f);
        testsupport::drainMessages();
        ASSERT_EQ (library.savePresetAs ("Keys Four", "Keys"), SaveResult::saved);
        processor.setParameter (attack, 0.05f);
        testsupport::drainMessages();
        ASSERT_EQ (library.savePresetAs ("Pad One", "Pads"), SaveResult::saved);

        if (row.change == SinceQuit::aSessionOnAReadOnlyBank)
        {
            {
                const testsupport::ReadOnlyFolder readOnly (padFile().getParentDirectory());
                if (! readOnly.isReal())
                    GTEST_SKIP() << "the bank cannot be made read-only here: " << readOnly.whyNot();
                const int pad = library.getCurrentFilteredIndex();
                auto* record = library.getFilteredPreset (pad);
                ASSERT_NE (record, nullptr);
                const auto tags = record->tags;
                record->tags.add ("favorites");
                EXPECT_FALSE (library.writePresetTags (pad));
                record->tags = tags;
                EXPECT_FALSE (library.forgetGonePreset (pad));
                EXPECT_EQ (library.deleteCurrentPreset(), DeletePresetResult::notDeleted);
            }
            ASSERT_TRUE (keysFile().deleteFile());
            EXPECT_EQ (library.loadFilteredPreset (0), LoadResult::notLoadable);
            EXPECT_TRUE (library.forgetGonePreset (0));
            ASSERT_EQ (library.getCurrentPresetName(), "Pad One");
        }

        // The sound of the quit is neither file's.
        processor.setParameter (attack, 0.5f);
        testsupport::drainMessages();
        before = stateSound (processor).toStdString();
        played = renderNotes (w);
        window.reset();
    }

    const auto padUid = uidOf (padFile());
    switch (row.change)
    {
        case SinceQuit::itsFileRemoved: ASSERT_TRUE (padFile().deleteFile()); break;
        case SinceQuit::itsBankRemoved: ASSERT_TRUE (padFile().getParentDirectory().deleteRecursively()); break;
        case SinceQuit::anotherFileRemoved: ASSERT_TRUE (keysFile().deleteFile()); break;
        case SinceQuit::anotherLibrary: setUid (padFile(), juce::Uuid().toString()); break;
        case SinceQuit::aCopyCarriesItsUid: setUid (keysFile(), padUid); break;
        case SinceQuit::nothing:
        case SinceQuit::itsBankReadOnly:
        case SinceQuit::aSessionOnAReadOnlyBank: break;
    }
    const auto library = testsupport::folderContents (presetsFolder());

    std::optional<testsupport::ReadOnlyFolder> readOnly;
    if (row.change == SinceQuit::itsBankReadOnly)
    {
        readOnly.emplace (padFile().getParentDirectory());
        if (! readOnly->isReal())
            GTEST_SKIP() << "the bank cannot be made read-only here: " << readOnly->whyNot();
    }

    auto& w = openWindow();
    testsupport::drainMessages();
    auto* current = libraryOf (w).getCurrentPreset();
    ASSERT_NE (current, nullptr);
    EXPECT_EQ (current->name, "Pad One");
    EXPECT_EQ (libraryOf (w).isCurrentPresetNew(), row.expectedNew);
    EXPECT_TRUE (current->modified);
    EXPECT_EQ (stateSound (productOf (w)).toStdString(), before);
    const auto restored = renderNotes (w);
    window.reset();
    readOnly.reset();

    testsupport::expectSameLoudness (played, restored, 0.05);
    EXPECT_TRUE (testsupport::folderContents (presetsFolder()) == library) << "the library's files changed";
}

INSTANTIATE_TEST_SUITE_P (Rows, MainWindowRestart, ::testing::ValuesIn (restartRows), testsupport::RowName());

//==============================================================================
// A second start: JUCE quits it before initialise; its shutdown says so and
// asks the running one (none here) to come forward. The running one's
// window comes to the front when asked.
TEST_F (MainWindow, ASecondStartSaysSoAndTheRunningWindowComesToTheFront)
{
    application.reset();
    {
        OrvaneStandaloneWindowApplication second;
        testsupport::StderrCapture errors;
        second.shutdown();
        EXPECT_EQ (errors.text(), "Orvane2 is already running\n");
    }

    application = std::make_unique<OrvaneStandaloneWindowApplication>();
    application->initialise ({});
    auto* w = application->getMainWindow();
    ASSERT_NE (w, nullptr);

    juce::Component other;
    other.setBounds (w->getBounds().translated (20, 20));
    other.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    other.setVisible (true);
    other.toFront (true);
    auto& desktop = juce::Desktop::getInstance();
    ASSERT_EQ (desktop.getComponent (desktop.getNumComponents() - 1), &other);

    application->anotherInstanceStarted ({});
    EXPECT_EQ (desktop.getComponent (desktop.getNumComponents() - 1), w);

    // A shut-down that follows initialise is the running one's: no line.
    testsupport::StderrCapture errors;
    application->shutdown();
    EXPECT_EQ (errors.text(), "");
    other.removeFromDesktop();
}
} // namespace main_window_test
