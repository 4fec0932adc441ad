#include "app/standalone/OrvaneMainWindow.h"

#include "app/OrvaneAudioProcessor.h"
#include "app/ZEK_ModelManager.h"
#include "app/standalone/AudioOutputFallback.h"
#include "app/standalone/DetectableKeyRepeat.h"
#include "app/standalone/JackMessages.h"
#include "app/standalone/OrvaneStandaloneWindowApplication.h"
#include "app/standalone/SavedSound.h"
#include "app/standalone/StorageCheck.h"
#include "app/standalone/StoredDeviceSetup.h"
#include "app/standalone/WindowFrame.h"
#include "app/standalone/WindowName.h"
#include "app/standalone/WindowPlacement.h"
#include "app/standalone/ZEKAudioDeviceSelectorComponent.h"
#include "engine/MidiMessageProcessorInterface.h"
#include "engine/ZEKSynthesizerInterface.h"
#include "framework/XmlBlob.h"
#include "framework/ZEKFolders.h"

#include <cmath>
#include <cstring>
#include <cstdio>

namespace
{
constexpr int initialWidth = 1069;
constexpr int initialHeight = 38;
// How long the start waits for the window manager to say how large its
// frame is (a round trip or two; a manager that does not tell costs this).
constexpr int frameExtentsWaitMs = 500;

const char* const windowXKey = "windowX";
const char* const windowYKey = "windowY";
const char* const audioDeviceStateKey = "audioDeviceState";
const char* const filterStateKey = "filterState";
const char* const filterStateAsideKey = "filterState.bad";

OrvaneMainWindow::ProcessorFactory processorFactory = nullptr;

ZEKAudioProcessor* asFrameworkProcessor (juce::AudioProcessor* processor)
{
    return dynamic_cast<ZEKAudioProcessor*> (processor);
}

// The settings dialog as JUCE's launcher makes it, with its title written in
// the title bar (the product's look draws the bar plain black).
class AudioSettingsDialog final : public juce::DialogWindow
{
public:
    AudioSettingsDialog (const juce::String& title, juce::Component* content)
        : juce::DialogWindow (title, juce::Colours::black, true, true)
    {
        setContentOwned (content, true);
        centreAroundComponent (nullptr, getWidth(), getHeight());
        setResizable (false, false);
        setUsingNativeTitleBar (false);
    }

    void closeButtonPressed() override { setVisible (false); }

    void paint (juce::Graphics& g) override
    {
        juce::DialogWindow::paint (g);
        const auto bar = getTitleBarArea();
        if (bar.isEmpty())
            return;
        g.setColour (juce::Colour (0xFFD8D8D8));
        g.setFont (juce::Font ((float) juce::jmax (11, bar.getHeight() - 6), juce::Font::bold));
        g.drawText (getName(), bar.reduced (40, 0), juce::Justification::centred, true);
    }
};
} // namespace

//==============================================================================
OrvaneDocumentWindow::OrvaneDocumentWindow (const juce::String& title, juce::Colour background, int requiredButtons)
    : juce::DocumentWindow (title, background, requiredButtons, false)
{
    setUsingNativeTitleBar (true);
}

void OrvaneDocumentWindow::setName (const juce::String& newName)
{
    juce::DocumentWindow::setName (newName);
    windowname::writeNetWmName (*this);
}

void OrvaneDocumentWindow::parentHierarchyChanged()
{
    // Also where JUCE has just made a new desktop window for it.
    juce::DocumentWindow::parentHierarchyChanged();
    windowname::writeNetWmName (*this);
}

//==============================================================================
OrvaneMainWindow::OrvaneMainWindow()
    : OrvaneDocumentWindow (OrvaneStandaloneWindowApplication::applicationName,
                            juce::Colour::fromRGB (211, 211, 211),
                            juce::DocumentWindow::allButtons)
{
    // Window set-up. The menu bar is part of the frame from the start, so the
    // editor is laid out once, at its own size, below it.
    setResizable (false, false);
    setTitleBarButtonsRequired (juce::DocumentWindow::allButtons, true);
    setMenuBar (this);
    setContentComponentSize (initialWidth, initialHeight);
    centreWithSize (getWidth(), getHeight());
    setUsingNativeTitleBar (true);

    // Computer keyboard.
    for (int offset = 0; offset < ComputerKeyboard::numNoteKeys; ++offset)
        noteKeys.add (juce::KeyPress ((int) ComputerKeyboard::noteKeyLetters[offset], juce::ModifierKeys(), 0));
    octaveDownKey = juce::KeyPress ((int) ComputerKeyboard::octaveDownLetter, juce::ModifierKeys(), 0);
    octaveUpKey = juce::KeyPress ((int) ComputerKeyboard::octaveUpLetter, juce::ModifierKeys(), 0);
    setWantsKeyboardFocus (true);
    keyrepeat::makeDetectable();

    // In the menu bar's row, which has room for it beside "Options".
    audioOutputNotice.setText (noAudioOutputText, juce::dontSendNotification);
    audioOutputNotice.setFont (juce::Font (noticeTextHeight, juce::Font::bold));
    audioOutputNotice.setColour (juce::Label::textColourId, juce::Colour (0xFFF2C230));
    audioOutputNotice.setJustificationType (juce::Justification::centredRight);
    audioOutputNotice.setMinimumHorizontalScale (1.0f);
    audioOutputNotice.setWantsKeyboardFocus (false);
    audioOutputNotice.setMouseClickGrabsKeyboardFocus (false);
    audioOutputNotice.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    audioOutputNotice.onClick = [this] { showAudioSettingsDialog(); };
    Component::addChildComponent (audioOutputNotice);

    // In the same row, left of the other: the folders that keep the sound
    // and the presets cannot be used.
    storageNotice.setFont (juce::Font (noticeTextHeight, juce::Font::bold));
    storageNotice.setColour (juce::Label::textColourId, juce::Colour (0xFFF2C230));
    storageNotice.setJustificationType (juce::Justification::centredRight);
    storageNotice.setMinimumHorizontalScale (0.8f);
    storageNotice.setWantsKeyboardFocus (false);
    storageNotice.setMouseClickGrabsKeyboardFocus (false);
    Component::addChildComponent (storageNotice);

    // Commands. The window is the first target, so its menu items are enabled
    // and reach it whichever component has the focus; the application's
    // commands (quit) come after it.
    commandManager = std::make_unique<juce::ApplicationCommandManager>();
    commandManager->registerAllCommandsForTarget (this);
    if (auto* application = juce::JUCEApplication::getInstance())
        commandManager->registerAllCommandsForTarget (application);
    commandManager->setFirstCommandTarget (this);
    setApplicationCommandManagerToWatch (commandManager.get());

    settings = getGlobalSettings();

    // Processor.
    processor.reset (createStandaloneProcessor());
    if (processor == nullptr)
    {
        juce::JUCEApplicationBase::quit();
        return;
    }
    prepareProcessor();
    restoreSavedSound();
    checkStorage();

    // Devices. The device starts in initialise, so the processor is prepared
    // and running before its editor exists.
    deviceManager = std::make_unique<juce::AudioDeviceManager>();
    deviceManager->addAudioCallback (&player);
    deviceManager->addMidiInputDeviceCallback ({}, &player);
    player.setProcessor (processor.get());

    // Checked as every stored document is before JUCE parses it.
    std::unique_ptr<juce::XmlElement> savedState;
    if (settings != nullptr)
        if (const auto text = settings->getValue (audioDeviceStateKey); text.isNotEmpty())
            savedState = readXmlText (text.toRawUTF8(), std::strlen (text.toRawUTF8()));
    if (savedState != nullptr)
        storeddevicesetup::narrowOutputs (*savedState, processor->getTotalNumOutputChannels());

    // A stored setup that opens no output (none chosen, a device that is
    // gone, JACK without a server) gives way to one that works, which is
    // then the setup kept. What was missing is said in the one line below,
    // not in libjack's.
    juce::String fellBack;
    {
        const jackmessages::QuietWhileProbing quiet;
        audiooutputfallback::openStoredSetup (*deviceManager, processor->getTotalNumInputChannels(),
                                              processor->getTotalNumOutputChannels(), savedState.get());
        fellBack = audiooutputfallback::openAWorkingOutput (
            *deviceManager, savedState != nullptr ? savedState->getStringAttribute ("deviceType") : juce::String());
    }
    if (fellBack.isNotEmpty())
    {
        std::fprintf (stderr, "%s\n", fellBack.toRawUTF8());
        std::fflush (stderr);
    }
    keepTwoOutputChannels();
    deviceManager->addChangeListener (this);

    showEditor();

    // Sized and placed before the desktop window exists: it is mapped once,
    // where it was.
    placeWindow();
    addToDesktop();
    windowframe::placeInsideOfFrame (*this, frameExtentsWaitMs);
    setVisible (true);
    openingPlace = getPosition();
}

OrvaneMainWindow::~OrvaneMainWindow()
{
    // Nothing may outlive the device manager or the processor that refers to them.
    juce::PopupMenu::dismissAllActiveMenus();
    if (auto* dialog = settingsDialog.getComponent())
        delete dialog;

    if (settings != nullptr)
    {
        settings->setValue (windowXKey, getX());
        settings->setValue (windowYKey, getY());

        if (deviceManager != nullptr)
        {
            const auto state = storeddevicesetup::stateToKeep (*deviceManager);
            settings->setValue (audioDeviceStateKey,
                                state != nullptr ? state->toString (juce::XmlElement::TextFormat().singleLine())
                                                 : juce::String());
        }
    }

    if (deviceManager != nullptr)
    {
        deviceManager->removeChangeListener (this);
        deviceManager->removeMidiInputDeviceCallback ({}, &player);
        deviceManager->removeAudioCallback (&player);
        deviceManager->closeAudioDevice();
    }

    if (settings != nullptr && processor != nullptr)
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        settings->setValue (filterStateKey, state.toBase64Encoding());
    }

    // One write for everything the quit keeps; a failed one is reported on
    // stderr once, and the file keeps what it held.
    if (settings != nullptr)
        PreferencesStore::saveIfNeeded (settings);

    player.setProcessor (nullptr);
    deleteEditorAndProcessor();

    // The bar goes once the editor is gone (so it is not laid out again), and
    // the command manager outlives the menu-bar model that watches it.
    setMenuBar (nullptr);
    setApplicationCommandManagerToWatch (nullptr);
}

juce::PropertiesFile* OrvaneMainWindow::getGlobalSettings()
{
    if (auto* application = dynamic_cast<OrvaneStandaloneWindowApplication*> (juce::JUCEApplication::getInstance()))
        if (auto* preferences = application->getPreferences())
            return preferences->getUserSettings();

    return nullptr;
}

void OrvaneMainWindow::checkStorage()
{
    // The processor has fixed the application folders by now.
    juce::Array<juce::File> folders;
    if (auto* application = dynamic_cast<OrvaneStandaloneWindowApplication*> (juce::JUCEApplication::getInstance()))
        if (auto* preferences = application->getPreferences())
            folders.add (preferences->getFile().getParentDirectory());
    if (auto* kept = ZEKFolders::getInstance())
        folders.addArray ({ kept->rootFolder, kept->presetsFolder, kept->subPresetsFolder });

    const auto problem = storagecheck::problem (folders);
    storageNotice.setText (problem, juce::dontSendNotification);
    storageNotice.setVisible (problem.isNotEmpty());
    placeNotices();
}

void OrvaneMainWindow::restoreSavedSound()
{
    if (settings == nullptr || settings->getValue (filterStateKey).trim().isEmpty())
        return;

    auto* framework = asFrameworkProcessor (processor.get());
    auto* library = framework != nullptr ? framework->getPresetManager() : nullptr;
    if (library == nullptr)
        return;

    const auto reading = savedsound::read (settings->getValue (filterStateKey));
    if (reading.isUsable())
    {
        savedsound::restore (*processor, *library, reading);
        return;
    }

    // Kept for a look, never deleted; the quit writes a new state.
    settings->setValue (filterStateAsideKey, settings->getValue (filterStateKey));
    settings->removeValue (filterStateKey);
    std::fprintf (stderr, "Orvane2: the sound kept at the last quit is not read (%s); set aside as \"%s\" in \"%s\", starting as usual\n",
                  reading.refusal.toRawUTF8(), filterStateAsideKey,
                  PreferencesStore::fileOf (settings).getFullPathName().toRawUTF8());
    std::fflush (stderr);
}

void OrvaneMainWindow::moved()
{
    OrvaneDocumentWindow::moved();
    if (! openingPlace.has_value())
        return;

    const auto shown = windowframe::readShown (*this);
    if (! shown.has_value())
        return;

    if (! shown->viewable)
    {
        if (getPosition() != *openingPlace)
            setTopLeftPosition (*openingPlace);
        return;
    }

    // Shown: the place is the manager's now, and JUCE may have read it
    // before the frame was placed.
    openingPlace.reset();
    if (getPosition() != shown->inside)
        setTopLeftPosition (shown->inside);
}

void OrvaneMainWindow::placeWindow()
{
    if (settings != nullptr)
        if (const auto stored = windowplacement::readPosition (settings->getValue (windowXKey), settings->getValue (windowYKey)))
            if (windowplacement::isOnAScreen (*stored, { getWidth(), getHeight() }, windowplacement::connectedScreens()))
            {
                setTopLeftPosition (*stored);
                return;
            }

    centreWithSize (getWidth(), getHeight());
}

//==============================================================================
void OrvaneMainWindow::setProcessorFactory (ProcessorFactory factory) noexcept
{
    processorFactory = factory;
}

juce::AudioProcessor* OrvaneMainWindow::createStandaloneProcessor()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto* made = processorFactory != nullptr ? processorFactory() : createPluginFilter();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return made;
}

void OrvaneMainWindow::prepareProcessor()
{
    // A standalone program has no host tempo: the render follows the preset's.
    if (auto* framework = asFrameworkProcessor (processor.get()))
        if (auto* synthesizer = framework->getSynthesizer())
            synthesizer->setUsePresetTempo (true);

    processor->setPlayConfigDetails (0, 2, 44100.0, 16384);
}

void OrvaneMainWindow::showEditor()
{
    auto* editor = processor->createEditorIfNeeded();
    if (editor == nullptr)
        return;

    setContentOwned (editor, true);

    float zoom = 1.0f;
    if (auto* product = dynamic_cast<OrvaneAudioProcessor*> (processor.get()))
        if (auto* store = product->getModelManager())
            zoom = zoomFromText (store->settings.getValue (ZEK_ModelManager::zoomKey, "1.0"));

    const int width = editorWidthForZoom (zoom);
    const int height = editorHeightForZoom (zoom);
    editor->setSize (width, height);
    setContentComponentSize (width, height);
    updateAudioOutputNotice();
}

void OrvaneMainWindow::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateAudioOutputNotice();
}

void OrvaneMainWindow::updateAudioOutputNotice()
{
    const bool none = deviceManager != nullptr && deviceManager->getCurrentAudioDevice() == nullptr;
    if (audioOutputNotice.isVisible() != none)
    {
        audioOutputNotice.setVisible (none);
        placeNotices();
    }
}

void OrvaneMainWindow::resized()
{
    OrvaneDocumentWindow::resized();
    placeNotices();
}

void OrvaneMainWindow::placeNotices()
{
    auto* bar = getMenuBarComponent();
    if (bar == nullptr)
        return;

    // Right-aligned in the bar's row, one beside the other, leaving the menu
    // names their room.
    constexpr int menuNamesWidth = 120;
    constexpr int rightMargin = 10;
    constexpr int gap = 24;
    const auto row = bar->getBounds();
    int right = row.getRight() - rightMargin;
    for (auto* notice : { static_cast<juce::Label*> (&audioOutputNotice), static_cast<juce::Label*> (&storageNotice) })
    {
        if (! notice->isVisible())
            continue;
        const int textWidth = notice->getFont().getStringWidth (notice->getText()) + notice->getBorderSize().getLeftAndRight();
        const int left = juce::jmax (row.getX() + menuNamesWidth, right - textWidth);
        notice->setBounds (left, row.getY(), juce::jmax (0, right - left), row.getHeight());
        notice->toFront (false);
        right = left - gap;
    }
}

void OrvaneMainWindow::deleteEditorAndProcessor()
{
    if (processor == nullptr)
        return;

    if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (getContentComponent()))
    {
        if (editor == processor->getActiveEditor())
        {
            processor->editorBeingDeleted (editor);
            clearContentComponent();
        }
    }

    processor.reset();
}

void OrvaneMainWindow::keepTwoOutputChannels()
{
    // The player renders exactly the processor's outputs; a stored setup
    // with more active outputs is narrowed to the first two.
    auto* device = deviceManager->getCurrentAudioDevice();
    if (device == nullptr)
        return;

    const int wanted = processor->getTotalNumOutputChannels();
    if (device->getActiveOutputChannels().countNumberOfSetBits() <= wanted
        || device->getOutputChannelNames().size() < wanted)
        return;

    auto setup = deviceManager->getAudioDeviceSetup();
    setup.useDefaultOutputChannels = false;
    setup.outputChannels.clear();
    setup.outputChannels.setRange (0, wanted, true);
    deviceManager->setAudioDeviceSetup (setup, true);
}

// The editor uses the same rule, kept with the settings store.
float OrvaneMainWindow::zoomFromText (const juce::String& text)
{
    return ZEK_ModelManager::zoomFromText (text);
}

int OrvaneMainWindow::editorWidthForZoom (float zoom)
{
    return ZEK_ModelManager::editorWidthForZoom (zoom);
}

int OrvaneMainWindow::editorHeightForZoom (float zoom)
{
    return ZEK_ModelManager::editorHeightForZoom (zoom);
}

//==============================================================================
bool OrvaneMainWindow::keyStateChanged (bool)
{
    ComputerKeyboard::Keys keys;
    keys.anyModifier = juce::ModifierKeys::currentModifiers.isAnyModifierKeyDown();
    for (int offset = 0; offset < ComputerKeyboard::numNoteKeys; ++offset)
        keys.notes[(size_t) offset] = juce::KeyPress::isKeyCurrentlyDown (noteKeys[offset].getKeyCode());
    keys.octaveDown = juce::KeyPress::isKeyCurrentlyDown (octaveDownKey.getKeyCode());
    keys.octaveUp = juce::KeyPress::isKeyCurrentlyDown (octaveUpKey.getKeyCode());

    const auto outcome = keyboard.keyStateChanged (keys);
    sendNotes (outcome);
    return outcome.used;
}

bool OrvaneMainWindow::focusStaysInside (const juce::Component& window, juce::Component* focused)
{
    if (focused == nullptr)
        return false;
    // A text field takes the letter keys while it is edited.
    if (dynamic_cast<juce::TextEditor*> (focused) != nullptr)
        return false;
    if (focused == &window || window.isParentOf (focused))
        return true;
    // A drag image of one of our drag containers.
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (focused);
    auto* containerComponent = dynamic_cast<juce::Component*> (container);
    return container != nullptr && container->isDragAndDropActive() && containerComponent != nullptr
           && (containerComponent == &window || window.isParentOf (containerComponent));
}

void OrvaneMainWindow::focusLost (FocusChangeType)
{
    // JUCE has already moved the focus, so the new holder is known here.
    if (focusStaysInside (*this, juce::Component::getCurrentlyFocusedComponent()))
        return;
    sendNotes (keyboard.focusLost());
}

void OrvaneMainWindow::focusOfChildComponentChanged (FocusChangeType cause)
{
    OrvaneDocumentWindow::focusOfChildComponentChanged (cause);
    if (! focusStaysInside (*this, juce::Component::getCurrentlyFocusedComponent()))
        sendNotes (keyboard.focusLost());
}

void OrvaneMainWindow::sendNotes (const ComputerKeyboard::Outcome& outcome)
{
    auto* framework = asFrameworkProcessor (processor.get());
    auto* midi = framework != nullptr ? framework->getMidiMessageProcessor() : nullptr;
    if (midi == nullptr)
        return;

    for (const auto& event : outcome.events)
    {
        if (event.on)
            midi->noteOnLocked (ComputerKeyboard::channel, event.note, event.velocity);
        else
            midi->noteOffLocked (ComputerKeyboard::channel, event.note);
    }
}

void OrvaneMainWindow::closeButtonPressed()
{
    juce::JUCEApplicationBase::quit();
}

//==============================================================================
void OrvaneMainWindow::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.add (showAudioSettingsCommand);
    commands.add (resetCommand);
}

void OrvaneMainWindow::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    switch (commandID)
    {
        case showAudioSettingsCommand:
            result.setInfo ("Audio & Midi Settings", "Shows the audio & midi settings", "Options", 0);
            break;
        case resetCommand:
            result.setInfo ("Reset", "Reset", "Options", 0);
            break;
        default:
            break;
    }
}

bool OrvaneMainWindow::perform (const InvocationInfo& info)
{
    if (processor == nullptr)
        return true;

    switch (info.commandID)
    {
        case resetCommand:
            resetToDefaultState();
            return true;
        case showAudioSettingsCommand:
            showAudioSettingsDialog();
            return true;
        default:
            return false;
    }
}

//==============================================================================
juce::StringArray OrvaneMainWindow::getMenuBarNames()
{
    return { "Options" };
}

juce::PopupMenu OrvaneMainWindow::getMenuForIndex (int topLevelMenuIndex, const juce::String&)
{
    juce::PopupMenu menu;
    if (topLevelMenuIndex == 0)
    {
        menu.addCommandItem (commandManager.get(), showAudioSettingsCommand, "Audio & Midi Settings");
        menu.addCommandItem (commandManager.get(), resetCommand, "Reset");
    }
    return menu;
}

//==============================================================================
juce::DialogWindow* OrvaneMainWindow::showAudioSettingsDialog()
{
    if (deviceManager == nullptr)
        return nullptr;

    if (auto* open = settingsDialog.getComponent())
    {
        open->toFront (true);
        return open;
    }

    const int numInputs = processor != nullptr ? processor->getTotalNumInputChannels() : 0;
    const int numOutputs = processor != nullptr ? processor->getTotalNumOutputChannels() : 2;

    // Modal to the window, deleted with its content when it closes.
    auto* dialog = new AudioSettingsDialog (audioSettingsTitle,
                                            new ZEKAudioDeviceSelectorComponent (*deviceManager, numInputs, numOutputs));
    dialog->setTitleBarHeight (20);
    dialog->enterModalState (true, nullptr, true);

    settingsDialog = dialog;
    return dialog;
}

void OrvaneMainWindow::resetToDefaultState()
{
    // The old processor leaves the audio callback before anything of it goes.
    player.setProcessor (nullptr);
    deleteEditorAndProcessor();

    processor.reset (createStandaloneProcessor());
    if (processor != nullptr)
    {
        prepareProcessor();
        if (deviceManager != nullptr)
            player.setProcessor (processor.get());
        showEditor();
    }

    if (settings != nullptr)
        settings->removeValue (filterStateKey);
}
