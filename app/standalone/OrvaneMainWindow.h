#pragma once

#include "app/ZEK_ModelManager.h"
#include "app/standalone/ComputerKeyboard.h"
#include "app/standalone/XEventQueueWatch.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

// A document window on the native title bar, named for the window manager
// too (_NET_WM_NAME). It is not on the desktop until its owner puts it there
// (addToDesktop): JUCE maps a window that is on the desktop at every change
// of its title bar or resizability, and a window mapped before it has its
// size and place would be placed by the window manager meanwhile.
class OrvaneDocumentWindow : public juce::DocumentWindow
{
public:
    OrvaneDocumentWindow (const juce::String& title, juce::Colour background, int requiredButtons);

    void setName (const juce::String& newName) override;
    void parentHierarchyChanged() override;

    JUCE_DECLARE_NON_COPYABLE (OrvaneDocumentWindow)
};

// The standalone program's window and the host of the audio processor.
//
// It makes the processor through createPluginFilter, runs it on the audio
// device through an AudioProcessorPlayer (audio callback and MIDI input
// callback for every enabled input), shows the processor's editor sized by
// the interface zoom, and has an in-window menu bar "Options" with the audio
// and MIDI settings dialog and "Reset". Thirteen letter keys play notes.
//
// Preferences (the application's user settings): at start "audioDeviceState"
// chooses the device (one that opens no output gives way to one that does),
// "filterState" brings back the sound of the last quit and "windowX" and
// "windowY" the window's place (set with its size before the window is
// first shown, so it opens there); all four are written when the window is
// destroyed, "filterState" after the file's own save, so it reaches the disk
// when the application closes the file. Reset removes "filterState".
//
// Message thread only.
class OrvaneMainWindow : public OrvaneDocumentWindow,
                         public juce::ApplicationCommandTarget,
                         public juce::MenuBarModel,
                         private juce::ChangeListener
{
public:
    // The line shown in the menu bar's row, right of "Options", while no
    // audio output is open; a click on it opens the settings dialog.
    static constexpr const char* noAudioOutputText = "No audio output: choose a device in Options > Audio & Midi Settings";
    static constexpr float noticeTextHeight = 14.0f;

    // The audio settings dialog's title.
    static constexpr const char* audioSettingsTitle = "Audio & MIDI Settings";

    enum CommandIDs
    {
        showAudioSettingsCommand = 0x20002,
        resetCommand = 0x20003
    };

    // The editor's size at zoom 1 (the width is truncated from 1069.5 x zoom).
    static constexpr double editorBaseWidth = ZEK_ModelManager::editorBaseWidth;
    static constexpr float editorBaseHeight = ZEK_ModelManager::editorBaseHeight;
    static constexpr float minimumZoom = ZEK_ModelManager::minimumZoom;
    static constexpr float maximumZoom = ZEK_ModelManager::maximumZoom;

    // How the window makes its processors: createPluginFilter unless set
    // (tests set their own). Message thread, before a window is built.
    using ProcessorFactory = juce::AudioProcessor* (*)();
    static void setProcessorFactory (ProcessorFactory factory) noexcept;

    // Builds everything and shows the window. When no processor can be made
    // the application is asked to quit and the window stays hidden.
    OrvaneMainWindow();

    // Writes the preferences, closes the device and deletes editor and
    // processor; no audio callback runs once the device is closed.
    ~OrvaneMainWindow() override;

    // The application's user settings, or null outside the application.
    virtual juce::PropertiesFile* getGlobalSettings();

    //==============================================================================
    bool keyStateChanged (bool isKeyDown) override;
    void focusGained (FocusChangeType) override {}
    // Releases the held computer-keyboard notes only when the keyboard focus
    // leaves the window (another window or application, or one of our text
    // fields, which takes the keys); a move inside it, to a drag image
    // too, keeps them sounding.
    void focusLost (FocusChangeType) override;
    // The same rule when the focus held by one of its components moves.
    void focusOfChildComponentChanged (FocusChangeType cause) override;

    // Whether the focus, now on `focused` (null: outside the application),
    // is still the window's for the computer keyboard.
    static bool focusStaysInside (const juce::Component& window, juce::Component* focused);
    void closeButtonPressed() override;
    void resized() override;
    // Until the window manager shows the window, the window keeps the place
    // it opens at (see openingPlace).
    void moved() override;

    //==============================================================================
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    //==============================================================================
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int, int) override {}

    //==============================================================================
    // Opens the audio and MIDI settings dialog (modeless to the caller, modal
    // to the window; it deletes itself when closed). While one is open it is
    // brought to the front instead. Null without a device manager.
    juce::DialogWindow* showAudioSettingsDialog();

    // Replaces processor and editor while the device keeps running; the
    // octave, the held keys, the device and the window position stay.
    void resetToDefaultState();

    //==============================================================================
    // The interface zoom read as the editor's size is set: the settings text
    // as a double, then a float; 1 when not a positive finite number,
    // otherwise limited to 0.6..4.
    static float zoomFromText (const juce::String& text);
    static int editorWidthForZoom (float zoom);
    static int editorHeightForZoom (float zoom);

    juce::AudioProcessor* getProcessor() const noexcept { return processor.get(); }
    juce::AudioDeviceManager* getDeviceManager() const noexcept { return deviceManager.get(); }
    juce::AudioProcessorPlayer& getPlayer() noexcept { return player; }
    juce::ApplicationCommandManager* getCommandManager() const noexcept { return commandManager.get(); }
    const ComputerKeyboard& getComputerKeyboard() const noexcept { return keyboard; }
    const juce::Label& getAudioOutputNotice() const noexcept { return audioOutputNotice; }
    // The line shown in the same row when the sound and presets cannot be
    // saved (a folder that keeps them cannot be made), saying why.
    const juce::Label& getStorageNotice() const noexcept { return storageNotice; }

private:
    static juce::AudioProcessor* createStandaloneProcessor();
    void prepareProcessor();
    // The sound kept at the last quit ("filterState"), when it reads; one
    // that does not is set aside under "filterState.bad" with one stderr line.
    void restoreSavedSound();
    // Where the window was ("windowX", "windowY") when that is on a
    // connected screen, else centred.
    void placeWindow();
    void showEditor();
    void deleteEditorAndProcessor();
    void keepTwoOutputChannels();
    // Shows the notice while no audio output is open (device changes too).
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void updateAudioOutputNotice();
    // Shows, once at the start, that a folder keeping the sound and the
    // presets cannot be used.
    void checkStorage();
    void placeNotices();
    void sendNotes (const ComputerKeyboard::Outcome& outcome);

    std::unique_ptr<juce::ApplicationCommandManager> commandManager;
    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<juce::AudioDeviceManager> deviceManager;
    juce::AudioProcessorPlayer player;

    ComputerKeyboard keyboard;
    juce::Array<juce::KeyPress> noteKeys;   // by offset, 's' first
    juce::KeyPress octaveDownKey;
    juce::KeyPress octaveUpKey;

    struct Notice : juce::Label
    {
        std::function<void()> onClick;
        void mouseUp (const juce::MouseEvent& e) override
        {
            if (onClick && e.mouseWasClicked() && contains (e.getPosition()))
                onClick();
        }
    };
    Notice audioOutputNotice;
    Notice storageNotice;
    // Clicks, keys and exposes that Xlib has read but JUCE was not told of.
    XEventQueueWatch eventQueueWatch;

    juce::PropertiesFile* settings = nullptr;
    juce::Component::SafePointer<juce::DialogWindow> settingsDialog;

    // Where the window opens, from its first map until the window manager
    // shows it. Meanwhile JUCE can read the place of a frame the manager has
    // not placed yet (0,0 for one that reparents into a frame made at the
    // origin), and its first paint sends the place it holds back to the X
    // server: the window would open there.
    std::optional<juce::Point<int>> openingPlace;

    JUCE_DECLARE_NON_COPYABLE (OrvaneMainWindow)
};
