#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

class OrvaneMainWindow;

// The standalone program: one instance per machine, owning the preferences
// and the main window. Everything else (processor, editor, devices) belongs
// to the window.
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
    void shutdown() override {}
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override { quit(); }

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

    JUCE_DECLARE_NON_COPYABLE (OrvaneStandaloneWindowApplication)
};
