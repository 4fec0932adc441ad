#include "app/standalone/OrvaneMainWindow.h"

#include "app/OrvaneAudioProcessor.h"
#include "app/ZEK_ModelManager.h"
#include "app/standalone/DetectableKeyRepeat.h"
#include "app/standalone/OrvaneStandaloneWindowApplication.h"
#include "app/standalone/ZEKAudioDeviceSelectorComponent.h"
#include "engine/MidiMessageProcessorInterface.h"
#include "engine/ZEKSynthesizerInterface.h"
#include "framework/XmlBlob.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int initialWidth = 1069;
constexpr int initialHeight = 38;

const char* const windowXKey = "windowX";
const char* const windowYKey = "windowY";
const char* const audioDeviceStateKey = "audioDeviceState";
const char* const filterStateKey = "filterState";

OrvaneMainWindow::ProcessorFactory processorFactory = nullptr;

ZEKAudioProcessor* asFrameworkProcessor (juce::AudioProcessor* processor)
{
    return dynamic_cast<ZEKAudioProcessor*> (processor);
}
} // namespace

//==============================================================================
OrvaneDocumentWindow::OrvaneDocumentWindow (const juce::String& title, juce::Colour background, int requiredButtons)
    : juce::DocumentWindow (title, background, requiredButtons, true)
{
    setUsingNativeTitleBar (true);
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

    // A stored device that is gone, or a state that cannot be used, falls
    // back to the default device; the error text is not shown.
    deviceManager->initialise (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels(),
                               savedState.get(), true, {}, nullptr);
    keepTwoOutputChannels();
    deviceManager->addChangeListener (this);

    showEditor();

    centreWithSize (getWidth(), getHeight());
    setVisible (true);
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
            const auto state = deviceManager->createStateXml();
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

    // A failed save is reported on stderr; the file keeps what it held.
    if (settings != nullptr)
        PreferencesStore::saveIfNeeded (settings);

    // Written to disk when the application closes the file.
    if (settings != nullptr && processor != nullptr)
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        settings->setValue (filterStateKey, state.toBase64Encoding());
    }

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
    auto* content = getContentComponent();
    if (content == nullptr || deviceManager == nullptr)
        return;

    const bool none = deviceManager->getCurrentAudioDevice() == nullptr;
    if ((bool) content->getProperties().getWithDefault (noAudioOutputProperty, false) != none)
    {
        content->getProperties().set (noAudioOutputProperty, none);
        content->repaint();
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

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = {};
    options.dialogBackgroundColour = juce::Colours::black;
    options.content.setOwned (new ZEKAudioDeviceSelectorComponent (*deviceManager, numInputs, numOutputs));
    options.componentToCentreAround = nullptr;
    options.useNativeTitleBar = false;
    options.resizable = false;
    options.escapeKeyTriggersCloseButton = true;

    auto* dialog = options.launchAsync();
    if (dialog != nullptr)
        dialog->setTitleBarHeight (20);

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
