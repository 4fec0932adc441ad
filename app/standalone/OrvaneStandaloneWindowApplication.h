#pragma once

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
// The preferences are JUCE's XML properties file ~/.config/Orvane2/Orvane2.settings,
// saved 3 s after the last change and when the file is closed.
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

    // Creates the preferences object with its options (the first step of
    // initialise); the window reads them while it is built. A preferences
    // file that fails the stored-document checks is set aside first.
    void createPreferences();

    // When `file` is there but is not a regular file of at most
    // maxPreferencesFileSize bytes of well-formed XML that passes the checks of
    // readXmlText, renames it to "<name>.bad" beside it, prints one stderr
    // line and returns true; otherwise leaves it and returns false.
    static bool setAsideUnreadablePreferences (const juce::File& file);

    static constexpr juce::int64 maxPreferencesFileSize = 16 * 1024 * 1024;

    juce::ApplicationProperties* getPreferences() const noexcept { return preferences.get(); }
    OrvaneMainWindow* getMainWindow() const noexcept { return mainWindow.get(); }

private:
    // Turns SIGTERM and SIGHUP into systemRequestedQuit on the message thread.
    std::unique_ptr<juce::Timer> quitSignalWatcher;
    std::unique_ptr<juce::ApplicationProperties> preferences;
    std::unique_ptr<OrvaneMainWindow> mainWindow;
    std::unique_ptr<otherinstance::Listener> otherInstances;
    bool initialiseCalled = false;

    JUCE_DECLARE_NON_COPYABLE (OrvaneStandaloneWindowApplication)
};
