#pragma once

#include "app/standalone/PreferencesStore.h"
#include "framework/DisplayClock.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

class OrvaneMainWindow;
namespace otherinstance
{
class Listener;
}

// The standalone program: one instance per machine, owning the preferences
// and the main window. Everything else (processor, editor, devices) belongs
// to the window. A second start says so and brings this one's window to the
// front.
//
// The preferences are an XML properties file in JUCE's format,
// ~/.config/Orvane2/Orvane2.settings, saved 3 s after the last change and
// when the preferences are closed, by the program's own reader and writer.
class OrvaneStandaloneWindowApplication : public juce::JUCEApplication
{
public:
    static constexpr const char* applicationName = "Orvane2";
    static constexpr const char* applicationVersion = "2.2.1";

    OrvaneStandaloneWindowApplication();

    // The window goes first (it writes the preferences), then the
    // preferences, whose closing writes what the window stored last.
    ~OrvaneStandaloneWindowApplication() override;

    const juce::String getApplicationName() override { return applicationName; }
    const juce::String getApplicationVersion() override { return applicationVersion; }
    bool moreThanOneInstanceAllowed() override { return false; }

    // Sets up the preferences, then builds the window. The command line is
    // not used. With no display it says so on stderr and quits with exit
    // code 1.
    void initialise (const juce::String& commandLine) override;
    // Also the end of a second start, which JUCE quits before initialise
    // because this one runs: it says so on stderr and asks the running one
    // to come to the front.
    void shutdown() override;
    // The window comes to the front (a second start asked for it).
    void anotherInstanceStarted (const juce::String&) override;
    void systemRequestedQuit() override { quit(); }

    // Answers later starts of the program from now on (the executable calls
    // it once it holds the single-instance lock).
    void answerOtherInstances();

    // The line a second start prints.
    static constexpr const char* alreadyRunningText = "Orvane2 is already running";

    // The storage options of the preferences file.
    static juce::PropertiesFile::Options getPreferencesOptions();

    // Creates the preferences with their options (the first step of
    // initialise); the window reads them while it is built. A preferences
    // file that cannot be used is set aside first (see PreferencesStore).
    void createPreferences();

    PreferencesStore* getPreferences() const noexcept { return preferences.get(); }
    OrvaneMainWindow* getMainWindow() const noexcept { return mainWindow.get(); }

private:
    // Turns SIGTERM and SIGHUP into systemRequestedQuit on the message thread.
    std::unique_ptr<DisplayClock::Client> quitSignalWatcher;
    std::unique_ptr<PreferencesStore> preferences;
    std::unique_ptr<OrvaneMainWindow> mainWindow;
    std::unique_ptr<otherinstance::Listener> otherInstances;
    bool initialiseCalled = false;

    JUCE_DECLARE_NON_COPYABLE (OrvaneStandaloneWindowApplication)
};
