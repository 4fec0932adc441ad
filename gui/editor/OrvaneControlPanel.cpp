/*
 * Builds the control page once: the MIDI CC mapping table on the left, the OSC out host and port
 * and the OSC in port with connect and disconnect in the middle, and the clicked control's OSC
 * name with a copy button on the right. Every child is made through add and owned by the panel.
 * The in port is only read when connect is clicked, while the out destination is checked and
 * applied to the client on Return or focus loss. Each failed check shows one message in the info
 * label and changes nothing else.
 */
#include "gui/editor/OrvaneControlPanel.h"

#include "app/OscClient.h"
#include "app/OscPort.h"
#include "app/OscServerInterface.h"
#include "gui/editor/MidiCCEditor.h"
#include "gui/framework/KeyboardFocusRule.h"
#include "gui/framework/OrvaneLabel.h"
#include "gui/framework/ZEK2dButton.h"
#include "gui/framework/ZEKComboBox.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/framework/ZEKFontManager.h"
#include "gui/framework/ZEKPalette.h"

namespace
{
// textEditorTextChanged tells the fields apart by these names.
const juce::String hostFieldName { "addressEditor" };
const juce::String portFieldName { "portEditor" };
const juce::String inPortFieldName { "OSC port edit" };
} // namespace

// Each child made here is kept in children and shown; the destructor detaches all of them, then
// empties children back to front.
template <typename T, typename... Args>
T* OrvaneControlPanel::add (Args&&... args)
{
    auto* c = new T (std::forward<Args> (args)...);
    children.add (c);
    addAndMakeVisible (c);
    return c;
}

OrvaneControlPanel::OrvaneControlPanel (ZEKEditorInterface* editorInterface)
    : editor (editorInterface)
{
    // Server and client may both be absent, with or without an editor; every later use checks for
    // null. Without a server the in field starts at 5123.
    auto* server = editor != nullptr ? editor->getOscServer() : nullptr;
    auto* client = editor != nullptr ? editor->getOscClient() : nullptr;
    inPortText = server != nullptr ? server->getPort() : juce::String ("5123");

    mappingTable = add<MidiCCEditor> (editor);
    mappingTable->setBounds (6, 6, 586, 181);
    mappingTable->getTable().setBounds (3, 0, 580, 181);
    mappingTable->refreshMappings();

    // Returns the label so a caller can hide or recolour it further.
    auto caption = [this] (const char* name, const char* text, juce::Rectangle<int> bounds, juce::Colour colour) {
        auto* l = add<OrvaneLabel> (name, text, juce::Justification::centredLeft, false, 13.0f);
        l->setBounds (bounds);
        l->setColour (juce::Label::textColourId, colour);
        return l;
    };

    // Styles a field with transparent outline and shadow, makes this panel its listener, and only
    // then puts in the initial text.
    auto field = [this] (juce::TextEditor* f, const juce::String& name, juce::Rectangle<int> bounds, const juce::String& text) {
        f->setName (name);
        f->setBounds (bounds);
        f->setFont (getDefaultFontManager().getLabelFont().withHeight (13.0f));
        f->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF353535));
        f->setColour (juce::TextEditor::textColourId, ZEKPalette::colour (ZEKPalette::text));
        f->setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
        f->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000));
        f->setColour (juce::TextEditor::shadowColourId, juce::Colour (0x00000000));
        f->addListener (this);
        f->setText (text, true);
    };

    caption ("osc out ip:", "osc out ip:", { 606, 10, 100, 20 }, ZEKPalette::colour (ZEKPalette::text));
    outHostField = add<juce::TextEditor>();
    field (outHostField, hostFieldName, { 710, 12, 100, 13 }, client != nullptr ? client->getHost() : juce::String());

    caption ("osc out port:", "osc out port:", { 606, 40, 100, 20 }, ZEKPalette::colour (ZEKPalette::text));
    outPortField = add<juce::TextEditor>();
    field (outPortField, portFieldName, { 710, 42, 100, 13 }, client != nullptr ? client->getPort() : juce::String());

    caption ("osc in port", "osc in port:", { 606, 70, 100, 20 }, ZEKPalette::colour (ZEKPalette::text));
    // The in field takes at most 16 characters, digits only.
    inPortField = add<juce::TextEditor> (inPortFieldName);
    inPortField->setInputRestrictions (16, "0123456789");
    field (inPortField, inPortFieldName, { 710, 72, 100, 13 }, inPortText);

    connectButton = add<ZEK2dButton> ("");
    // Reads "connected to 5123", for example, only when a server already runs.
    connectButton->setButtonText (server != nullptr && server->isRunning() ? "connected to " + inPortText
                                                                            : juce::String ("connect"));
    connectButton->setBounds (652, 105, 120, 20);
    connectButton->addListener (this);

    disconnectButton = add<ZEK2dButton> ("disconnect");
    disconnectButton->setButtonText ("disconnect");
    disconnectButton->setBounds (652, 130, 120, 20);
    disconnectButton->addListener (this);

    // Control names then arrive in oscControlNameChanged; the destructor unregisters before
    // anything else.
    if (editor != nullptr)
        editor->addOscTextListener (this);

    // Two lines in the room the remote's row leaves, so the longest message fits.
    infoLabel = add<OrvaneLabel> ("info", "", juce::Justification::centredLeft, true, 13.0f);
    infoLabel->setBounds (infoLabelBounds);
    // A scale of 1 keeps the label from squeezing its text narrower.
    infoLabel->minimumHorizontalScale = 1.0f;

    // The selector is kept for the state it stands for, but not shown: this
    // system has no remote control for it to listen to.
    auto* remoteCaption = caption ("apple remote", "apple remote", { 606, 170, 100, 20 }, juce::Colours::white);
    remoteCaption->setVisible (false);
    appleRemoteBox = add<ZEKComboBox> ("apple remote", false);
    appleRemoteBox->setVisible (false);
    appleRemoteBox->addItem ("off", 1);
    appleRemoteBox->addItem ("on", 2);
    appleRemoteBox->addItem ("exclusive", 3);
    appleRemoteBox->setBounds (698, 170, 120, 20);
    appleRemoteBox->setEditableText (false);
    appleRemoteBox->justification = juce::Justification::centred;
    appleRemoteBox->setJustificationType (juce::Justification::centred);
    appleRemoteBox->addListener (this);
    // Index 0 is item "off"; selected without a notification, so building the box sends no change.
    appleRemoteBox->setSelectedItemIndex (0, juce::dontSendNotification);

    auto* hint = add<OrvaneLabel> ("OSC Port", "click a control to see \nits osc control name",
                                   juce::Justification::centredTop, true, 13.0f);
    hint->setBounds (810, 55 + addressColumnDrop, 257, 60);
    hint->setCustomColour (juce::Colour (0xFF9D9D9D), true);

    addressLabel = add<OrvaneLabel> ("OSC Box", "select a knob", juce::Justification::centred, false, 13.0f);
    addressLabel->setBounds (839, 93 + addressColumnDrop, 200, 20);
    addressLabel->setCustomColour (ZEKPalette::colour (ZEKPalette::text), true);

    copyButton = add<ZEK2dButton> ("copy");
    copyButton->setButtonText ("copy");
    copyButton->setBounds (909, 135 + addressColumnDrop, 60, 20);
    copyButton->addListener (this);

    // What switching OSC input on opens, said before it is switched on.
    networkNote = add<OrvaneLabel> ("osc network note", networkNoteText, juce::Justification::centredTop, true,
                                    networkNoteFontHeight);
    networkNote->setBounds (networkNoteBounds);
    networkNote->minimumHorizontalScale = 1.0f;
    networkNote->setCustomColour (ZEKPalette::colour (ZEKPalette::text), true);
}

OrvaneControlPanel::~OrvaneControlPanel()
{
    if (editor != nullptr)
        editor->removeOscTextListener (this);

    // Listeners go before the children are deleted, so no callback reaches this panel while they
    // are being destroyed.
    for (auto* f : { outHostField, outPortField, inPortField })
        f->removeListener (this);
    for (auto* b : { connectButton, disconnectButton, copyButton })
        b->removeListener (this);
    appleRemoteBox->removeListener (this);

    removeAllChildren();
    for (int i = children.size(); --i >= 0;)
        children.remove (i);
}

void OrvaneControlPanel::paint (juce::Graphics& g)
{
    const int h = getHeight();
    g.setColour (ZEKPalette::colour (ZEKPalette::panelBackground));
    // The width is fixed at 1054.5 whatever getWidth gives; the three 120 x 17 boxes below sit
    // behind the text fields (boxes from x 700, fields from 710).
    g.fillRoundedRectangle (0.0f, 0.0f, 1054.5f, (float) h, 10.0f);

    g.setColour (juce::Colour (0xFF353535));
    g.fillRoundedRectangle (700.0f, 10.0f, 120.0f, 17.0f, 10.0f);
    g.fillRoundedRectangle (700.0f, 40.0f, 120.0f, 17.0f, 10.0f);
    g.fillRoundedRectangle (700.0f, 70.0f, 120.0f, 17.0f, 10.0f);
    g.fillRoundedRectangle (839.0f, 95.0f + addressColumnDrop, 206.0f, 17.0f, 10.0f);

    // The dividers span y 5 to h - 5, so they need a height over 10; the second one's x follows
    // the panel's width.
    if (h > 10)
    {
        g.setColour (juce::Colours::black);
        g.fillRect (597, 5, 1, h - 10);
        g.fillRect (secondDividerX (getWidth()), 5, 1, h - 10);
    }
}

void OrvaneControlPanel::showInfo (const juce::String& text)
{
    infoLabel->setText (text, juce::dontSendNotification);
}

bool OrvaneControlPanel::loopsBackTo (const juce::String& host, int port, int serverPort)
{
    // Port 0 stands for text that is no port and never counts as a loop; only the server's own
    // port on an address isLocalAddress accepts does.
    if (port == 0 || port != serverPort)
        return false;
    in_addr address {};
    return OscClient::resolveWithSystem (host, address) && OscClient::isLocalAddress (address);
}

void OrvaneControlPanel::buttonClicked (juce::Button* button)
{
    // The buttons take no focus, so a field edited just before would keep
    // the computer keys; a click on them ends the edit.
    returnKeysToWindow();
    // Copies whatever the address label shows, "select a knob" until a control name has arrived.
    if (button == copyButton)
        juce::SystemClipboard::copyTextToClipboard (addressLabel->getText());
    else if (button == connectButton)
        connect();
    else if (button == disconnectButton)
        disconnect();
}

void OrvaneControlPanel::returnKeysToWindow()
{
    // Also without an editor's rule around the page.
    KeyboardFocusRule::giveBack (*this);
}

void OrvaneControlPanel::connect()
{
    auto* server = editor != nullptr ? editor->getOscServer() : nullptr;
    auto* client = editor != nullptr ? editor->getOscClient() : nullptr;
    if (server == nullptr)
        return;

    // A running server must keep running when the new text is no port:
    // starting stops it before looking at the text.
    const int port = OSC::parsePortText (inPortText);
    if (port == 0)
    {
        showInfo (unableToOpenPort);
        return;
    }

    // Refused before starting, so the out destination never sends into the port about to be
    // opened.
    if (client != nullptr && loopsBackTo (client->getHost(), OSC::parsePortText (client->getPort()), port))
    {
        showInfo (loopsBack);
        return;
    }

    const bool wasRunning = server->isRunning();
    // A first start also switches client sending on; a restart leaves sending as it was.
    const long result = wasRunning ? server->restart (inPortText) : server->start (inPortText);
    if (! wasRunning && client != nullptr)
        client->sending = 1;

    const bool running = server->isRunning();
    connectButton->setButtonText (running ? "connected to " + inPortText : juce::String ("connect"));
    connectButton->repaint();

    // Other result codes leave the info line as it was.
    if (result == serverStarted)
        showInfo ({});
    else if (result == portUnavailable)
        showInfo (unableToOpenPort);

    // If the server did not come up, sending goes off again, undoing a first start's switch.
    if (! running && client != nullptr)
        client->sending = 0;
}

void OrvaneControlPanel::disconnect()
{
    auto* server = editor != nullptr ? editor->getOscServer() : nullptr;
    auto* client = editor != nullptr ? editor->getOscClient() : nullptr;
    // Without a running server the click does nothing, not even clearing the info line.
    if (server == nullptr || ! server->isRunning())
        return;

    server->stop();
    if (client != nullptr)
        client->sending = 0;
    connectButton->setButtonText ("connect");
    connectButton->repaint();
    showInfo ({});
}

void OrvaneControlPanel::oscControlNameChanged (juce::String identifier)
{
    // The identifier gets a leading slash: "abc" shows as "/abc".
    addressLabel->setText ("/" + identifier, juce::dontSendNotification);
}

void OrvaneControlPanel::textEditorTextChanged (juce::TextEditor& field)
{
    // The out fields wait for their commit; the in port is read at "connect".
    if (field.getName() != hostFieldName && field.getName() != portFieldName)
        if (outHostField->getText().isNotEmpty() && outPortField->getText().isNotEmpty())
            inPortText = field.getText();
}

void OrvaneControlPanel::textEditorReturnKeyPressed (juce::TextEditor& field)
{
    // Return in the in field only gives the keys back; its port is used at the next connect.
    if (&field == outHostField || &field == outPortField)
        commitOutDestination();
    // Return ends the edit: the computer keys play notes again (losing the
    // focus commits an out field once more, which changes nothing).
    returnKeysToWindow();
}

void OrvaneControlPanel::textEditorFocusLost (juce::TextEditor& field)
{
    // Clicking or tabbing away applies an out field without Return.
    if (&field == outHostField || &field == outPortField)
        commitOutDestination();
}

void OrvaneControlPanel::commitOutDestination()
{
    auto* client = editor != nullptr ? editor->getOscClient() : nullptr;
    const auto host = outHostField->getText();
    const auto portText = outPortField->getText();
    if (client == nullptr || host.isEmpty() || portText.isEmpty())
        return;

    // The checks run in order (port, host lookup, loop back to a running server), and the first
    // failure leaves the client's destination untouched.
    const int port = OSC::parsePortText (portText);
    if (port == 0)
    {
        showInfo (portOutOfRange);
        return;
    }

    in_addr address {};
    if (! OscClient::resolveWithSystem (host, address))
    {
        showInfo (unknownHost);
        return;
    }

    // editor is not null here, since client came from it.
    auto* server = editor->getOscServer();
    if (server != nullptr && server->isRunning() && OscClient::isLocalAddress (address)
        && port == OSC::parsePortText (server->getPort()))
    {
        showInfo (loopsBack);
        return;
    }

    // Assigned only on a difference, so repeated commits of the same text leave the client alone.
    if (client->host != host || client->port != portText)
    {
        client->host = host;
        client->port = portText;
    }
    showInfo ({});
}
