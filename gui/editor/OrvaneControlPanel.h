#pragma once

// The "control" drawer page: the controller-mapping table on the left; on
// the right the OSC settings (out host and port, in port, connect and
// disconnect with a status line), and the OSC address of the control dragged
// last with a "copy" button, under a note that OSC input listens on every
// network interface. The "apple remote" selector exists but is not
// shown: there is no such remote here.
//
// The out host and port reach the client only when committed (Return or
// focus loss) and only when valid; a destination that would send our own
// values back into our own server is refused, at the commit and at
// "connect". "Running" is always asked of the server. Message thread.

#include "gui/framework/OSCTextListener.h"
#include "gui/framework/ZEKPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MidiCCEditor;
class OrvaneLabel;
class ZEK2dButton;
class ZEKComboBox;
class ZEKEditorInterface;

class OrvaneControlPanel : public ZEKPanel,
                           public juce::ComboBox::Listener,
                           public juce::Button::Listener,
                           public OSCTextListener,
                           public juce::TextEditor::Listener
{
public:
    static constexpr long serverStarted = -10215;
    static constexpr long portUnavailable = -10211;

    static inline const juce::String unableToOpenPort { "Unable to open port, use another port" };
    static inline const juce::String portOutOfRange { "Port must be 1 to 65535" };
    static inline const juce::String unknownHost { "Unknown host" };
    static inline const juce::String loopsBack { "Out port loops back to in port" };

    // The status line: two lines below "disconnect", inside the OSC column.
    static inline const juce::Rectangle<int> infoLabelBounds { 606, 152, 214, 40 };

    // OSC input takes messages from every network interface (liblo's
    // default, which controllers on other devices rely on); the page says so
    // above the address display.
    static inline const juce::String networkNoteText {
        "Once connected, OSC input listens on every network interface: any device on the network can "
        "play and change the instrument."
    };
    static inline const juce::Rectangle<int> networkNoteBounds { 832, 6, 216, 50 };
    static constexpr float networkNoteFontHeight = 12.0f;
    // The hint, the address display and "copy" sit this much lower, below the note.
    static constexpr int addressColumnDrop = 12;

    explicit OrvaneControlPanel (ZEKEditorInterface* editor);
    ~OrvaneControlPanel() override;

    void paint (juce::Graphics& g) override;
    void comboBoxChanged (juce::ComboBox*) override {}
    void buttonClicked (juce::Button* button) override;
    void oscControlNameChanged (juce::String identifier) override;
    void textEditorTextChanged (juce::TextEditor& field) override;
    void textEditorReturnKeyPressed (juce::TextEditor& field) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override {}
    void textEditorFocusLost (juce::TextEditor& field) override;

    // The x of the divider between the connection settings and the address display.
    static int secondDividerX (int width) noexcept { return width - (width - 597) / 2; }

    const juce::String& getInPortText() const noexcept { return inPortText; }
    MidiCCEditor* getMappingTable() const noexcept { return mappingTable; }
    juce::TextEditor* getOutHostField() const noexcept { return outHostField; }
    juce::TextEditor* getOutPortField() const noexcept { return outPortField; }
    juce::TextEditor* getInPortField() const noexcept { return inPortField; }
    ZEK2dButton* getConnectButton() const noexcept { return connectButton; }
    ZEK2dButton* getDisconnectButton() const noexcept { return disconnectButton; }
    ZEK2dButton* getCopyButton() const noexcept { return copyButton; }
    OrvaneLabel* getInfoLabel() const noexcept { return infoLabel; }
    OrvaneLabel* getAddressLabel() const noexcept { return addressLabel; }
    OrvaneLabel* getNetworkNote() const noexcept { return networkNote; }
    ZEKComboBox* getAppleRemoteBox() const noexcept { return appleRemoteBox; }

private:
    template <typename T, typename... Args>
    T* add (Args&&... args);

    void connect();
    void disconnect();
    void commitOutDestination();
    // A field holding the focus gives it back to the window (or drops it).
    void returnKeysToWindow();
    void showInfo (const juce::String& text);

    // Whether sending to host:port would reach our own server listening on serverPort.
    static bool loopsBackTo (const juce::String& host, int port, int serverPort);

    ZEKEditorInterface* editor = nullptr;   // not owned
    juce::String inPortText;

    MidiCCEditor* mappingTable = nullptr;
    juce::TextEditor* outHostField = nullptr;
    juce::TextEditor* outPortField = nullptr;
    juce::TextEditor* inPortField = nullptr;
    ZEK2dButton* connectButton = nullptr;
    ZEK2dButton* disconnectButton = nullptr;
    OrvaneLabel* infoLabel = nullptr;
    ZEKComboBox* appleRemoteBox = nullptr;
    OrvaneLabel* addressLabel = nullptr;
    ZEK2dButton* copyButton = nullptr;
    OrvaneLabel* networkNote = nullptr;

    juce::OwnedArray<juce::Component> children;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneControlPanel)
};
