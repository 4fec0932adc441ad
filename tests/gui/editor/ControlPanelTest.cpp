// The control page on the real processor's OSC server and client: its
// layout, connect and disconnect in every state, the out destination's
// commit rules (no echo loop, no partial addresses), the dragged control's
// OSC address with "copy", and the "apple remote" selector (not shown).

#include "app/OscClient.h"
#include "app/OscServerInterface.h"
#include "gui/editor/MidiCCEditor.h"
#include "gui/editor/OrvaneControlPanel.h"
#include "gui/editor/OrvaneMainPanel.h"
#include "gui/framework/OrvaneKnob.h"
#include "gui/framework/OrvaneLabel.h"
#include "gui/framework/ZEK2dButton.h"
#include "gui/framework/ZEKComboBox.h"
#include "tests/gui/editor/PagesTestSupport.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/OscPeers.h"
#include "tests/support/gui/ImageProbes.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace control_panel_test
{
namespace
{
// Passed to the knob's constructor; the drag test expects this knob to send to
// /Synthesizer1/MasterVolume.
constexpr int masterVolume = 566;

// Holds a UDP port on all addresses, so the server cannot open it.
class BusyPort
{
public:
    // Binding to port 0 lets the system choose a free port, which getsockname then reads back. The
    // socket stays bound until the destructor, so the port stays taken for the object's lifetime.
    BusyPort()
    {
        fd = socket (AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl (INADDR_ANY);
        a.sin_port = 0;
        bind (fd, reinterpret_cast<sockaddr*> (&a), sizeof (a));
        socklen_t n = sizeof (a);
        getsockname (fd, reinterpret_cast<sockaddr*> (&a), &n);
        port = ntohs (a.sin_port);
    }
    ~BusyPort() { close (fd); }
    int fd = -1;
    int port = 0;
};

class ControlPageTest : public pagetest::PagesFixture
{
protected:
    // Destroys the page before stopping the server and clearing the client's sending flag, so no
    // page outlives the server it drives and the next test starts with sending at 0.
    ~ControlPageTest() override
    {
        page.reset();
        if (server().isRunning())
            server().stop();
        client().sending = 0;
    }

    // Each call replaces the previous page through the unique_ptr, sizes it like the control page,
    // shows it and delivers pending messages so its start state is in place.
    OrvaneControlPanel& makePage()
    {
        page = std::make_unique<OrvaneControlPanel> (&editor());
        page->setSize (1055, 202);
        show (page);
        deliver();
        return *page;
    }

    OscServerInterface& server() { return *editor().getOscServer(); }
    OscClient& client() { return *editor().getOscClient(); }

    void type (juce::TextEditor& field, const juce::String& text)
    {
        // Sets the text with a change notification instead of keystrokes; on its own this does not
        // commit (see the typedOnly rows).
        field.setText (text, true);
        deliver();
    }

    void pressReturn (juce::TextEditor& field)
    {
        // Calls the handler directly, so the commit happens without moving the real keyboard
        // focus.
        field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        deliver();
    }

    void loseFocus (juce::TextEditor& field)
    {
        // Simulates a focus loss through the handler; real focus is untouched.
        field.focusLost (juce::Component::focusChangedDirectly);
        deliver();
    }

    // The elaborated struct names declare the case types, which are defined further down.
    void checkConnect (const struct ConnectCase& c);
    void checkCommit (const struct CommitCase& c);

    juce::String info() { return page->getInfoLabel()->getText(); }
    juce::String buttonText() { return page->getConnectButton()->getButtonText(); }

    std::unique_ptr<OrvaneControlPanel> page;
};

TEST_F (ControlPageTest, ChildBoundsAndTexts)
{
    auto& p = makePage();
    struct Row { const char* name; juce::Rectangle<int> bounds; const char* text; };
    // Labels are found by component name, which can differ from their text: "osc in port" shows
    // "osc in port:".
    for (const auto& r : { Row { "osc out ip:", { 606, 10, 100, 20 }, "osc out ip:" },
                           Row { "osc out port:", { 606, 40, 100, 20 }, "osc out port:" },
                           Row { "osc in port", { 606, 70, 100, 20 }, "osc in port:" },
                           Row { "info", { 606, 152, 214, 40 }, "" },
                           Row { "apple remote", { 606, 170, 100, 20 }, "apple remote" },
                           Row { "OSC Port", { 810, 67, 257, 60 }, "click a control to see \nits osc control name" },
                           Row { "OSC Box", { 839, 105, 200, 20 }, "select a knob" } })
    {
        SCOPED_TRACE (r.name);
        auto* label = dynamic_cast<juce::Label*> (pagetest::findChild (p, r.name));
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getBounds(), r.bounds);
        EXPECT_EQ (label->getText(), juce::String (r.text));
    }
    EXPECT_EQ (p.getMappingTable()->getBounds(), juce::Rectangle<int> (6, 6, 586, 181));
    EXPECT_EQ (p.getMappingTable()->getTable().getBounds(), juce::Rectangle<int> (3, 0, 580, 181));
    EXPECT_EQ (p.getOutHostField()->getBounds(), juce::Rectangle<int> (710, 12, 100, 13));
    EXPECT_EQ (p.getOutPortField()->getBounds(), juce::Rectangle<int> (710, 42, 100, 13));
    EXPECT_EQ (p.getInPortField()->getBounds(), juce::Rectangle<int> (710, 72, 100, 13));
    EXPECT_EQ (p.getOutHostField()->getName(), "addressEditor");
    EXPECT_EQ (p.getOutPortField()->getName(), "portEditor");
    EXPECT_EQ (p.getInPortField()->getName(), "OSC port edit");
    EXPECT_EQ (p.getConnectButton()->getBounds(), juce::Rectangle<int> (652, 105, 120, 20));
    EXPECT_EQ (p.getDisconnectButton()->getBounds(), juce::Rectangle<int> (652, 130, 120, 20));
    EXPECT_EQ (p.getDisconnectButton()->getButtonText(), "disconnect");
    EXPECT_EQ (p.getCopyButton()->getBounds(), juce::Rectangle<int> (909, 147, 60, 20));
    EXPECT_EQ (p.getAppleRemoteBox()->getBounds(), juce::Rectangle<int> (698, 170, 120, 20));
}

// Linux has no such remote: its selector and caption exist (the state keeps
// their value) but are not shown, and nothing else takes their place.
TEST_F (ControlPageTest, TheAppleRemoteSelectorIsNotShown)
{
    auto& p = makePage();
    EXPECT_FALSE (p.getAppleRemoteBox()->isVisible());
    // The caption is a separate label found by its name and must not be the combo box itself.
    auto* caption = pagetest::findChild (p, "apple remote");
    ASSERT_NE (caption, nullptr);
    ASSERT_NE (caption, p.getAppleRemoteBox());
    EXPECT_FALSE (caption->isVisible());

    // No visible text on the page says "apple".
    for (auto* child : p.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->isVisible())
        {
            EXPECT_FALSE (label->getText().containsIgnoreCase ("apple")) << label->getName();
        }
    }
}

// The text shows whole, unsqueezed, inside the label as it lays it out, and
// the label touches no other control of the page.
void expectShowsWhole (OrvaneControlPanel& page, OrvaneLabel& label, const juce::String& text)
{
    // Checks three things: the text fits inside the label, it is not squeezed, and the label
    // overlaps no other visible child. Layout copies the label: multi-line labels use fitted text
    // with up to 10 lines and the label's minimum horizontal scale; single-line labels start at x
    // 3.
    SCOPED_TRACE (text);
    const auto font = label.getFont().withHeight (label.fontHeight);
    juce::GlyphArrangement laidOut;
    if (label.multiLine)
        laidOut.addFittedText (font, text, 0.0f, 0.0f, (float) label.getWidth(), (float) label.getHeight(),
                               label.getJustificationType(), 10, label.minimumHorizontalScale);
    else
        laidOut.addLineOfText (font, text, 3.0f, 0.0f);
    // Whitespace is included, so trailing spaces must fit inside the label too.
    const auto box = laidOut.getBoundingBox (0, -1, true);
    EXPECT_TRUE (label.getLocalBounds().toFloat().contains (box)) << box.toString();
    // Unsqueezed: as wide as the words set on one line (spaces aside).
    juce::GlyphArrangement natural;
    // Squeezed text sets narrower, so the summed inked glyph widths must match this natural width
    // within one pixel.
    natural.addLineOfText (font, text.removeCharacters (" "), 0.0f, 0.0f);
    float inked = 0.0f;
    for (int i = 0; i < laidOut.getNumGlyphs(); ++i)
        if (! laidOut.getGlyph (i).isWhitespace())
            inked += laidOut.getGlyph (i).getRight() - laidOut.getGlyph (i).getLeft();
    EXPECT_NEAR (inked, natural.getBoundingBox (0, -1, false).getWidth(), 1.0f);

    // Compares bounds in the page's coordinates and skips hidden children such as the remote
    // selector.
    for (auto* child : page.getChildren())
    {
        if (child != &label && child->isVisible())
        {
            EXPECT_FALSE (child->getBounds().intersects (label.getBounds())) << child->getName();
        }
    }
    EXPECT_LE (label.getBottom(), OrvaneMainPanel::pageHeight);
}

// Every status message fits its line.
TEST_F (ControlPageTest, EveryStatusMessageFitsItsLine)
{
    auto& p = makePage();
    // Every message the info label can show is checked: port failure, range, unknown host and
    // loop.
    for (const auto& message : { OrvaneControlPanel::unableToOpenPort, OrvaneControlPanel::portOutOfRange,
                                 OrvaneControlPanel::unknownHost, OrvaneControlPanel::loopsBack })
        expectShowsWhole (p, *p.getInfoLabel(), message);
}

// Before OSC input is switched on the page says what it opens: every
// network interface, for any device on the network. Shown whole, above 11
// pixels, in the address column (right of its divider), whatever the
// server's state.
TEST_F (ControlPageTest, TheOscSectionSaysInputListensOnEveryNetworkInterface)
{
    auto& p = makePage();
    ASSERT_NE (p.getNetworkNote(), nullptr);
    auto& note = *p.getNetworkNote();
    EXPECT_TRUE (note.isShowing());
    EXPECT_TRUE (note.getText().contains ("every network interface")) << note.getText();
    EXPECT_TRUE (note.getText().contains ("any device on the network")) << note.getText();
    EXPECT_GT (note.fontHeight, 11.0f);
    // The note must sit right of the second divider, which is at 826 for the page's width of 1055.
    EXPECT_GT (note.getX(), OrvaneControlPanel::secondDividerX (p.getWidth()));
    EXPECT_LE (note.getRight(), p.getWidth());
    expectShowsWhole (p, note, note.getText());

    // After connecting, the note must still show: it does not depend on the server's state.
    type (*p.getInPortField(), juce::String (osctest::findFreeUdpPort()));
    mouse.click (*p.getConnectButton());
    deliver();
    EXPECT_TRUE (server().isRunning());
    EXPECT_TRUE (note.isShowing());
}

TEST_F (ControlPageTest, AFreshStart)
{
    auto& p = makePage();
    EXPECT_EQ (buttonText(), "connect");
    // The defaults are in port 5123 and out port 5124, with sending off.
    EXPECT_EQ (p.getInPortField()->getText(), "5123");
    EXPECT_EQ (p.getOutHostField()->getText(), client().getHost());
    EXPECT_EQ (p.getOutPortField()->getText(), "5124");
    EXPECT_EQ (p.getAppleRemoteBox()->getText(), "off");
    EXPECT_EQ (client().sending, 0);
}

// free: any unused port; busy: held by BusyPort; invalid: 99999, above 65535; looping: the same
// port as the client's out port on 127.0.0.1.
enum class InPort { free, busy, invalid, looping };

struct ConnectCase
{
    const char* name;
    bool runningBefore;
    InPort inPort;
    bool connectedAfter;       // button "connected to <typed port>", server on the typed port
    const char* infoAfter;
    int sendingAfter;
};

// A busy port stops a running server and turns sending off. Invalid and looping ports are refused
// before anything changes, so running rows keep sending at 1.
const ConnectCase connectCases[] = {
    { "stopped_free", false, InPort::free, true, "", 1 },
    { "stopped_busy", false, InPort::busy, false, "Unable to open port, use another port", 0 },
    { "stopped_invalid", false, InPort::invalid, false, "Unable to open port, use another port", 0 },
    { "stopped_looping", false, InPort::looping, false, "Out port loops back to in port", 0 },
    { "running_free", true, InPort::free, true, "", 1 },
    { "running_busy", true, InPort::busy, false, "Unable to open port, use another port", 0 },
    { "running_invalid", true, InPort::invalid, false, "Unable to open port, use another port", 1 },
    { "running_looping", true, InPort::looping, false, "Out port loops back to in port", 1 },
};

// One processor for the whole table: each row starts from a stopped server,
// the client's start values and a new page.
TEST_F (ControlPageTest, ConnectTable)
{
    // Everything a row touches is reset before the next row runs.
    for (const auto& c : connectCases)
    {
        SCOPED_TRACE (c.name);
        hosts.clear();
        page.reset();
        if (server().isRunning())
            server().stop();
        client().host = "127.0.0.1";
        client().port = "5124";
        client().sending = 0;
        checkConnect (c);
    }
}

void ControlPageTest::checkConnect (const ConnectCase& c)
{
    // The running server in the running rows listens on this port, so the refused rows can check
    // that the server was left untouched.
    const int other = osctest::findFreeUdpPort();
    if (c.runningBefore)
    {
        ASSERT_EQ (server().start (juce::String (other)), OrvaneControlPanel::serverStarted) << c.name;
        client().sending = 1;
    }
    auto& p = makePage();
    const auto before = buttonText();

    // Created for every row but used only by the busy row; its destructor frees the port when the
    // row ends.
    BusyPort busy;
    juce::String typed;
    switch (c.inPort)
    {
        case InPort::free: typed = juce::String (osctest::findFreeUdpPort()); break;
        case InPort::busy: typed = juce::String (busy.port); break;
        case InPort::invalid: typed = "99999"; break;
        case InPort::looping:
            typed = juce::String (osctest::findFreeUdpPort());
            // The page already shows 5124 in its out port field, so this row's expected loop
            // refusal comes from the client's values, not the field text.
            client().host = "127.0.0.1";
            client().port = typed;
            break;
    }
    type (*p.getInPortField(), typed);
    mouse.click (*p.getConnectButton());
    deliver();

    EXPECT_EQ (info(), juce::String (c.infoAfter));
    EXPECT_EQ (client().sending, c.sendingAfter);
    if (c.connectedAfter)
    {
        EXPECT_EQ (buttonText(), "connected to " + typed);
        EXPECT_TRUE (server().isRunning());
        EXPECT_EQ (server().getPort(), typed);
    }
    else if (c.inPort == InPort::busy)
    {
        // A busy port stops the server even if it was running before, and the button falls back to
        // "connect".
        EXPECT_EQ (buttonText(), "connect");
        EXPECT_FALSE (server().isRunning());
    }
    else
    {
        // Refused before the server was touched: everything as it was.
        EXPECT_EQ (buttonText(), before);
        EXPECT_EQ (server().isRunning(), c.runningBefore);
        if (c.runningBefore)
        {
            EXPECT_EQ (server().getPort(), juce::String (other));
        }
    }
}


TEST_F (ControlPageTest, InPortTextsThatAreNoPortStartNothing)
{
    auto& p = makePage();
    // Empty, zero, out of range and overlong texts all give the same message. The label is cleared
    // first, so each row must set the message again.
    for (const char* text : { "", "0", "99999", "1234567890123456" })
    {
        SCOPED_TRACE (text);
        type (*p.getInPortField(), text);
        page->getInfoLabel()->setText ({}, juce::dontSendNotification);
        mouse.click (*p.getConnectButton());
        EXPECT_EQ (info(), OrvaneControlPanel::unableToOpenPort);
        EXPECT_FALSE (server().isRunning());
        EXPECT_EQ (buttonText(), "connect");
    }
    p.getInPortField()->setText ({}, false);
    // Letters are dropped and input is capped at 16 characters: the 19 digits of
    // "12ab34567890123456789" keep only "1234567890123456".
    p.getInPortField()->insertTextAtCaret ("12ab34567890123456789");
    EXPECT_EQ (p.getInPortField()->getText(), "1234567890123456");
}

TEST_F (ControlPageTest, Disconnect)
{
    auto& p = makePage();
    // Disconnecting while already stopped changes nothing.
    mouse.click (*p.getDisconnectButton());
    EXPECT_EQ (buttonText(), "connect");
    EXPECT_FALSE (server().isRunning());

    const auto port = juce::String (osctest::findFreeUdpPort());
    type (*p.getInPortField(), port);
    mouse.click (*p.getConnectButton());
    ASSERT_TRUE (server().isRunning());
    ASSERT_EQ (client().sending, 1);

    mouse.click (*p.getDisconnectButton());
    EXPECT_FALSE (server().isRunning());
    EXPECT_EQ (client().sending, 0);
    EXPECT_EQ (buttonText(), "connect");
    EXPECT_EQ (info(), "");
}

// typedOnly leaves the edit uncommitted; returnKey and focusLoss both commit it.
enum class Commit { typedOnly, returnKey, focusLoss };

struct CommitCase
{
    const char* name;
    bool hostField;
    const char* text;
    Commit commit;
    const char* hostAfter;
    const char* portAfter;
    const char* infoAfter;
};

// Valid commits reach the client. Empty text is ignored without a message, while bad ports and
// hosts set a message and keep the old value. The typed text stays in the field in every row.
const CommitCase commitCases[] = {
    { "port_typed_only", false, "7000", Commit::typedOnly, "127.0.0.1", "5124", "" },
    { "port_return", false, "7000", Commit::returnKey, "127.0.0.1", "7000", "" },
    { "port_focus_loss", false, "7001", Commit::focusLoss, "127.0.0.1", "7001", "" },
    { "port_empty", false, "", Commit::returnKey, "127.0.0.1", "5124", "" },
    { "port_zero", false, "0", Commit::returnKey, "127.0.0.1", "5124", "Port must be 1 to 65535" },
    { "port_too_large", false, "70000", Commit::focusLoss, "127.0.0.1", "5124", "Port must be 1 to 65535" },
    { "port_letters", false, "abc", Commit::returnKey, "127.0.0.1", "5124", "Port must be 1 to 65535" },
    { "host_typed_only", true, "192.168.1", Commit::typedOnly, "127.0.0.1", "5124", "" },
    { "host_return", true, "localhost", Commit::returnKey, "localhost", "5124", "" },
    { "host_unknown", true, "no.such.host.invalid", Commit::returnKey, "127.0.0.1", "5124", "Unknown host" },
    { "host_with_blank", true, "1 2", Commit::focusLoss, "127.0.0.1", "5124", "Unknown host" },
    { "host_empty", true, "", Commit::returnKey, "127.0.0.1", "5124", "" },
};

TEST_F (ControlPageTest, CommitTable)
{
    for (const auto& c : commitCases)
    {
        SCOPED_TRACE (c.name);
        hosts.clear();
        // Each row gets a fresh page and the client's start destination.
        page.reset();
        client().host = "127.0.0.1";
        client().port = "5124";
        checkCommit (c);
    }
}

void ControlPageTest::checkCommit (const CommitCase& c)
{
    auto& p = makePage();
    auto& field = c.hostField ? *p.getOutHostField() : *p.getOutPortField();
    type (field, c.text);
    if (c.commit == Commit::returnKey)
        pressReturn (field);
    else if (c.commit == Commit::focusLoss)
        loseFocus (field);

    EXPECT_EQ (client().host, juce::String (c.hostAfter));
    EXPECT_EQ (client().port, juce::String (c.portAfter));
    EXPECT_EQ (info(), juce::String (c.infoAfter));
    EXPECT_EQ (field.getText(), juce::String (c.text));
    // Committing a destination never turns sending on.
    EXPECT_EQ (client().sending, 0);
}


// With the server on port P, committing P as the out port is refused. The later host commit is
// refused too, even though the client still holds 5124, because the out port field still shows P.
TEST_F (ControlPageTest, ACommitOntoTheRunningServersPortIsRefused)
{
    auto& p = makePage();
    const auto port = juce::String (osctest::findFreeUdpPort());
    type (*p.getInPortField(), port);
    mouse.click (*p.getConnectButton());
    ASSERT_TRUE (server().isRunning());

    type (*p.getOutPortField(), port);
    pressReturn (*p.getOutPortField());
    EXPECT_EQ (info(), OrvaneControlPanel::loopsBack);
    EXPECT_EQ (client().port, "5124");

    type (*p.getOutHostField(), "localhost");
    loseFocus (*p.getOutHostField());
    EXPECT_EQ (info(), OrvaneControlPanel::loopsBack);
    EXPECT_EQ (client().host, "127.0.0.1");
}

TEST_F (ControlPageTest, AKnobDragShowsItsAddressSendsToTheCommittedPortAndCopyPutsItOnTheClipboard)
{
    auto& p = makePage();
    // Added to the page as a child, so dragging it updates the page's address label.
    auto knob = std::make_unique<OrvaneKnob> ("Master", &editor(), masterVolume, 3, false, juce::Colours::yellow);
    knob->placeAt (1000, 150);
    p.addAndMakeVisible (*knob);

    // Before any control has moved, "copy" copies the label's placeholder text.
    mouse.click (*p.getCopyButton());
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "select a knob");

    // The client first points at previous, then the commit moves it to committed. The datagram
    // must reach only committed, which shows that a commit redirects live sending.
    osctest::UdpReceiver previous, committed;
    client().port = juce::String (previous.getPort());
    type (*p.getOutPortField(), juce::String (committed.getPort()));
    pressReturn (*p.getOutPortField());
    ASSERT_EQ (client().port, juce::String (committed.getPort()));
    // Turns output on directly, without starting the server.
    client().sending = 1;

    // Drags upward from (18, 30) to (18, 5) in 4 steps.
    mouse.drag (*knob, { 18, 30 }, { 18, 5 }, 4);
    deliver();
    EXPECT_EQ (p.getAddressLabel()->getText(), "/Synthesizer1/MasterVolume");
    const auto datagram = committed.receive (2000);
    ASSERT_TRUE (datagram.has_value());
    const std::string text (datagram->begin(), datagram->end());
    // An rfind at position 0 tests the prefix: the datagram must start with the address.
    EXPECT_EQ (text.rfind ("/Synthesizer1/MasterVolume", 0), 0u);
    // previous must get nothing within 200 ms.
    EXPECT_FALSE (previous.receive (200).has_value());

    // The knob's release puts the real pointer back where the drag began;
    // its motion must not reach the click below.
    guitest::parkPointer();
    // Waits up to 10 s for the main mouse source to report the parked position before clicking.
    EXPECT_TRUE (testsupport::pumpMessages ([] {
        return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt() == guitest::parkedPointer;
    }, 10000)) << "the pointer's move back never arrived";
    mouse.click (*p.getCopyButton());
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "/Synthesizer1/MasterVolume");
    client().sending = 0;
}

TEST_F (ControlPageTest, TheAppleRemoteChoicesChangeNothing)
{
    auto& p = makePage();
    const auto host = client().host;
    const auto port = client().port;
    // Selecting each choice synchronously, including a repeat, leaves the client, the server and
    // the info label as they were.
    for (int id : { 2, 3, 1, 3 })
    {
        p.getAppleRemoteBox()->setSelectedId (id, juce::sendNotificationSync);
        deliver();
        EXPECT_EQ (client().host, host);
        EXPECT_EQ (client().port, port);
        EXPECT_EQ (client().sending, 0);
        EXPECT_FALSE (server().isRunning());
        EXPECT_EQ (info(), "");
    }
    page.reset();
    // A fresh page shows "off" again, even though id 3 was chosen last.
    EXPECT_EQ (makePage().getAppleRemoteBox()->getText(), "off");
}

TEST_F (ControlPageTest, TheDividers)
{
    auto& p = makePage();
    EXPECT_EQ (OrvaneControlPanel::secondDividerX (1055), 826);
    const auto image = guitest::snapshot (p);
    // The dividers are black at x 597 and 826, and the column right of the second divider has the
    // given background colour.
    EXPECT_TRUE (guitest::pixelIs (image, 597, 100, juce::Colours::black));
    EXPECT_TRUE (guitest::pixelIs (image, 826, 100, juce::Colours::black));
    EXPECT_TRUE (guitest::pixelIs (image, 827, 100, juce::Colour (0xFF242424)));
}
} // namespace

namespace
{
// The page in a window that takes the focus, as the application's main
// window does (it plays the computer keys).
struct KeyWindow : guitest::HostPanel
{
    // Sized to hold the page placed at (7, 20); it wants the keyboard focus like the main window.
    KeyWindow() : guitest::HostPanel (1069, 250) { setWantsKeyboardFocus (true); }
};

// A field being edited holds the computer keys; a click on a button of the
// page or Return ends the edit and gives them back to the window.
TEST_F (ControlPageTest, ButtonsAndReturnGiveTheKeysBackToTheWindow)
{
    auto window = std::make_unique<KeyWindow>();
    // The window's desktop host goes before the window does.
    struct HostsFirst
    {
        std::vector<std::unique_ptr<guitest::DesktopHost>>& hosts;
        // Declared after window, so it is destroyed before it and clears the desktop hosts while
        // the window still exists.
        ~HostsFirst() { hosts.clear(); }
    } hostsFirst { hosts };
    page = std::make_unique<OrvaneControlPanel> (&editor());
    page->setBounds (7, 20, 1055, 202);
    window->addAndMakeVisible (*page);
    show (window);

    // A fresh window gets the display's focus a little later; a component of
    // an unfocused window cannot take the keys at all. The display is this
    // process's own, so the focus comes.
    window->toFront (true);
    window->grabKeyboardFocus();
    // Fails early when the display never gives focus, instead of failing every step below.
    ASSERT_TRUE (testsupport::pumpMessages ([&] { return window->hasKeyboardFocus (false); }, 3000))
        << "the display gives the test window no focus";

    struct Step
    {
        const char* what;
        juce::TextEditor* field;
        juce::Component* button;   // null: Return in the field
    };
    for (const auto& s : { Step { "in port, connect", page->getInPortField(), page->getConnectButton() },
                           Step { "in port, disconnect", page->getInPortField(), page->getDisconnectButton() },
                           Step { "out host, copy", page->getOutHostField(), page->getCopyButton() },
                           Step { "out port, Return", page->getOutPortField(), nullptr },
                           Step { "in port, Return", page->getInPortField(), nullptr } })
    {
        SCOPED_TRACE (s.what);
        // Each step starts with the window holding the focus and waits for the clicked field to
        // take it.
        window->grabKeyboardFocus();
        testsupport::pumpMessages ([&] { return window->hasKeyboardFocus (false); }, 3000);
        mouse.click (*s.field);
        deliver();
        testsupport::pumpMessages ([&] { return s.field->hasKeyboardFocus (false); }, 3000);
        ASSERT_TRUE (s.field->hasKeyboardFocus (false));
        if (s.button != nullptr)
            mouse.click (*s.button);
        else
            EXPECT_TRUE (mouse.keyPress (*s.field, juce::KeyPress (juce::KeyPress::returnKey)));
        deliver();
        EXPECT_FALSE (s.field->hasKeyboardFocus (false));
        EXPECT_TRUE (window->hasKeyboardFocus (false));
    }

    // The edits themselves still count: the typed in port is what "connect" opens.
    const int free = osctest::findFreeUdpPort();
    ASSERT_GT (free, 0);
    mouse.click (*page->getInPortField());
    // Select all and insert at the caret replaces the text as typing would.
    page->getInPortField()->selectAll();
    page->getInPortField()->insertTextAtCaret (juce::String (free));
    deliver();
    mouse.click (*page->getConnectButton());
    deliver();
    EXPECT_TRUE (window->hasKeyboardFocus (false));
    EXPECT_TRUE (server().isRunning());
    EXPECT_EQ (buttonText(), "connected to " + juce::String (free));
    // Destroys the page before hostsFirst clears the hosts and the window goes.
    page.reset();
}
} // namespace
} // namespace control_panel_test
