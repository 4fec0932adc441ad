#include "app/standalone/OrvaneStandaloneWindowApplication.h"

#include "app/standalone/OrvaneMainWindow.h"
#include "app/standalone/OtherInstanceChannel.h"
#include "app/standalone/WindowRaise.h"
#include "framework/XmlBlob.h"

#include <csignal>
#include <cstdio>
#include <sys/stat.h>

namespace
{
// SIGTERM and SIGHUP (a logout, `kill`, a session manager) quit as the close
// button does. The handler only raises a flag; the message thread looks at it.
volatile std::sig_atomic_t quitSignalled = 0;

extern "C" void noteQuitSignal (int)
{
    quitSignalled = 1;
}

class QuitSignalWatcher final : public juce::Timer
{
public:
    QuitSignalWatcher()
    {
        struct sigaction action {};
        action.sa_handler = noteQuitSignal;
        sigemptyset (&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction (SIGTERM, &action, nullptr);
        sigaction (SIGHUP, &action, nullptr);
        startTimer (50);
    }

    void timerCallback() override
    {
        if (quitSignalled == 0)
            return;
        quitSignalled = 0;
        if (auto* application = juce::JUCEApplicationBase::getInstance())
            application->systemRequestedQuit();
    }
};
} // namespace

OrvaneStandaloneWindowApplication::OrvaneStandaloneWindowApplication() = default;

OrvaneStandaloneWindowApplication::~OrvaneStandaloneWindowApplication()
{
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
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

namespace
{
// JUCE writes its preferences as elements and attributes only; it turns a
// stored XML value back into text with its single-line writer, which crashes
// on text before an element with long attributes.
bool holdsText (const juce::XmlElement& element)
{
    for (auto* child : element.getChildIterator())
        if (child->isTextElement() ? child->getText().trim().isNotEmpty() : holdsText (*child))
            return true;
    return false;
}
}

bool OrvaneStandaloneWindowApplication::setAsideUnreadablePreferences (const juce::File& file)
{
    struct stat info {};
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return false;   // nothing there: JUCE starts from defaults

    // JUCE's own parser loops for ever on some texts, so it only ever sees
    // one that passed the checks every stored document passes.
    XmlBlobRefusal refusal = XmlBlobRefusal::notStoredDocument;
    const char* reason = nullptr;
    juce::MemoryBlock text;
    if (! S_ISREG (info.st_mode) || info.st_size > maxPreferencesFileSize || ! file.loadFileAsData (text))
        reason = "not a stored document";
    else if (auto document = readXmlText (text.getData(), text.getSize(), &refusal); document == nullptr)
        reason = describeXmlBlobRefusal (refusal);
    else if (holdsText (*document))
        reason = "not a stored document";

    if (reason == nullptr)
        return false;

    // Kept for the user to look at; never deleted.
    const auto aside = file.getSiblingFile (file.getFileName() + ".bad");
    const bool moved = ::rename (file.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) == 0;
    if (moved)
        std::fprintf (stderr, "Orvane2: the preferences file \"%s\" is not read (%s); moved to \"%s\", starting from defaults\n",
                      file.getFullPathName().toRawUTF8(), reason, aside.getFullPathName().toRawUTF8());
    else
        std::fprintf (stderr, "Orvane2: the preferences file \"%s\" is not read (%s) and cannot be moved aside; starting from defaults\n",
                      file.getFullPathName().toRawUTF8(), reason);
    std::fflush (stderr);
    return true;
}

void OrvaneStandaloneWindowApplication::createPreferences()
{
    auto options = getPreferencesOptions();
    if (setAsideUnreadablePreferences (options.getDefaultFile()) && options.getDefaultFile().exists())
    {
        // It could not be moved: JUCE must neither read nor overwrite it, so
        // this session keeps its preferences in memory only.
        options.filenameSuffix = "settings.unread";
        options.doNotSave = true;
        if (options.getDefaultFile().exists())
            options.folderName = ".config/Orvane2/.unread-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    }

    preferences = std::make_unique<juce::ApplicationProperties>();
    preferences->setStorageParameters (options);
}

void OrvaneStandaloneWindowApplication::initialise (const juce::String&)
{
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
