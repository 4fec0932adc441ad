#pragma once

#include "app/standalone/PreferencesStore.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

class OrvaneMainWindow;

// The standalone program: one instance per machine, owning the preferences
// and the main window. Everything else (processor, editor, devices) belongs
// to the window.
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
    void shutdown() override {}
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override { quit(); }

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
    std::unique_ptr<juce::Timer> quitSignalWatcher;
    std::unique_ptr<PreferencesStore> preferences;
    std::unique_ptr<OrvaneMainWindow> mainWindow;

    JUCE_DECLARE_NON_COPYABLE (OrvaneStandaloneWindowApplication)
};
