#include "app/standalone/OrvaneStandaloneWindowApplication.h"

#include "app/standalone/OrvaneMainWindow.h"

#include <cstdio>

OrvaneStandaloneWindowApplication::OrvaneStandaloneWindowApplication() = default;

OrvaneStandaloneWindowApplication::~OrvaneStandaloneWindowApplication()
{
    mainWindow.reset();
    preferences.reset();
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

void OrvaneStandaloneWindowApplication::createPreferences()
{
    preferences = std::make_unique<juce::ApplicationProperties>();
    preferences->setStorageParameters (getPreferencesOptions());
}

void OrvaneStandaloneWindowApplication::initialise (const juce::String&)
{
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
    mainWindow = std::make_unique<OrvaneMainWindow>();
}
