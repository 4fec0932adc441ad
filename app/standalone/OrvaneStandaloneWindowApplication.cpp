/*
 * Runs the standalone program as a JUCE application that allows one instance: initialise checks
 * for a display, then creates the preferences, a signal watcher and the main window, in that
 * order. SIGTERM and SIGHUP only set a flag in the handler, and a DisplayClock client polls that
 * flag on its ticks and turns it into systemRequestedQuit. JUCE quits a second start before
 * initialise, so shutdown sees initialiseCalled false, reports it, and asks the running instance
 * over the otherinstance channel to come forward. In the running instance, the listener that
 * answerOtherInstances creates calls anotherInstanceStarted on the message thread.
 */
#include "app/standalone/OrvaneStandaloneWindowApplication.h"

#include "app/standalone/OrvaneMainWindow.h"
#include "app/standalone/OtherInstanceChannel.h"
#include "app/standalone/WindowRaise.h"
#include "framework/XmlBlob.h"

#include <csignal>
#include <cstdio>

namespace
{
// SIGTERM and SIGHUP (a logout, `kill`, a session manager) quit as the close
// button does. The handler only raises a flag; the message thread looks at it.
volatile std::sig_atomic_t quitSignalled = 0;

extern "C" void noteQuitSignal (int)
{
    quitSignalled = 1;
}

class QuitSignalWatcher final : public DisplayClock::Client
{
public:
    QuitSignalWatcher()
    {
        struct sigaction action {};
        action.sa_handler = noteQuitSignal;
        sigemptyset (&action.sa_mask);
        // SA_RESTART makes system calls the signal interrupts resume rather than fail with EINTR
        // elsewhere in the program.
        action.sa_flags = SA_RESTART;
        sigaction (SIGTERM, &action, nullptr);
        sigaction (SIGHUP, &action, nullptr);
        startTicking (50);
    }

    void displayTick() override
    {
        if (quitSignalled == 0)
            return;
        // Cleared before asking, so each signal received leads to one quit request.
        quitSignalled = 0;
        if (auto* application = juce::JUCEApplicationBase::getInstance())
            application->systemRequestedQuit();
    }
};
} // namespace

OrvaneStandaloneWindowApplication::OrvaneStandaloneWindowApplication() = default;

OrvaneStandaloneWindowApplication::~OrvaneStandaloneWindowApplication()
{
    // The listener is destroyed first because destroying it marks it dead, so a request already
    // queued no longer reaches anotherInstanceStarted and a window being destroyed.
    otherInstances.reset();
    mainWindow.reset();
    preferences.reset();
    quitSignalWatcher.reset();
}

juce::PropertiesFile::Options OrvaneStandaloneWindowApplication::getPreferencesOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = "settings";
    // JUCE puts this below the home folder on Linux.
    options.folderName = ".config/Orvane2";
    options.osxLibrarySubFolder = "Preferences";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    // PreferencesStore restarts a timer of this length on each change, so a burst of changes is
    // written once, 3 s after the last.
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

void OrvaneStandaloneWindowApplication::createPreferences()
{
    preferences = std::make_unique<PreferencesStore> (getPreferencesOptions());
}

void OrvaneStandaloneWindowApplication::initialise (const juce::String&)
{
    // Set before the display check, so the shutdown that follows a no-display quit returns quietly
    // instead of reporting a second start.
    initialiseCalled = true;

    // Without a display JUCE has no screen to place a window on.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::fprintf (stderr, "Orvane2: no X display to open the window on (DISPLAY is \"%s\").\n",
                      juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).toRawUTF8());
        setApplicationReturnValue (1);
        quit();
        return;
    }

    createPreferences();
    quitSignalWatcher = std::make_unique<QuitSignalWatcher>();
    mainWindow = std::make_unique<OrvaneMainWindow>();
}

void OrvaneStandaloneWindowApplication::shutdown()
{
    if (initialiseCalled)
        return;

    // JUCE found the single-instance lock held and quit before initialise.
    std::fprintf (stderr, "%s\n", alreadyRunningText);
    std::fflush (stderr);
    otherinstance::askToComeForward (applicationName);
}

void OrvaneStandaloneWindowApplication::anotherInstanceStarted (const juce::String&)
{
    if (mainWindow != nullptr && mainWindow->isVisible())
        windowraise::bringToFront (*mainWindow);
}

void OrvaneStandaloneWindowApplication::answerOtherInstances()
{
    if (otherInstances == nullptr)
        otherInstances = std::make_unique<otherinstance::Listener> (applicationName, [this] { anotherInstanceStarted ({}); });
}
