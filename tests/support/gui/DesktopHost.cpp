/*
 * Helpers for GUI tests on a real X display: parking the pointer, asking xdotool which window lies
 * under it, running commands while messages are pumped, and making the program active through a 1
 * x 1 harness window. activateProgram creates that window once and keeps it in activationWindow;
 * it stays until closeActivationWindow. DesktopHost parks the pointer and then puts its component
 * on the desktop, so a new window never appears under the pointer.
 */
#include "tests/support/gui/DesktopHost.h"

#include "tests/support/gui/InputDriver.h"

#include "tests/support/MessageManagerFixture.h"

#include <memory>

namespace guitest
{
namespace
{
std::unique_ptr<juce::Component> activationWindow;
} // namespace

void parkPointer()
{
    juce::Desktop::setMousePosition (parkedPointer);
}

juce::String windowUnderPointer()
{
    juce::ChildProcess child;
    if (! child.start ("xdotool getmouselocation --shell"))
        return {};
    // xdotool's shell output is KEY=value lines; only the value of the WINDOW line is returned,
    // trimmed, and output without one gives an empty string.
    for (auto& line : juce::StringArray::fromLines (child.readAllProcessOutput()))
        if (line.startsWith ("WINDOW="))
            return line.fromFirstOccurrenceOf ("=", false, false).trim();
    return {};
}

bool runPumping (const juce::String& command)
{
    juce::ChildProcess child;
    if (! child.start (command))
        return false;
    // Messages are pumped in 10 ms rounds until the child ends, so the program serves the input
    // the command sends.
    while (child.isRunning())
        testsupport::pumpFor (10);
    return child.getExitCode() == 0;
}

void activateProgram()
{
    // A program without a display (a GUI program whose tests skip) has nothing to activate.
    if (juce::Process::isForegroundProcess() || juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        return;
    if (activationWindow == nullptr)
    {
        activationWindow = std::make_unique<HostPanel> (1, 1);
        activationWindow->setTopLeftPosition (0, 0);
        activationWindow->addToDesktop (0);
        activationWindow->setVisible (true);
    }
    // The focus is taken only once the server has mapped the window.
    const bool active = testsupport::pumpMessages ([] {
        if (auto* peer = activationWindow->getPeer())
            peer->grabFocus();
        return juce::Process::isForegroundProcess();
    }, 10000);
    jassert (active);
    juce::ignoreUnused (active);
}

void closeActivationWindow()
{
    activationWindow.reset();
}

DesktopHost::DesktopHost (juce::Component& c, juce::Point<int> topLeft) : content (&c)
{
    parkPointer();
    c.setTopLeftPosition (topLeft);
    c.addToDesktop (0);
    if (auto* peer = c.getPeer())
        InputDriver::park (*peer);
    c.setVisible (true);
    // Drained so the peer's creation and showing are handled before the test starts.
    testsupport::drainMessages();
}

DesktopHost::~DesktopHost()
{
    // content is a SafePointer, so it is null when the component was deleted before the host.
    if (content != nullptr && content->isOnDesktop())
        content->removeFromDesktop();
    testsupport::drainMessages();
}

juce::ComponentPeer& DesktopHost::getPeer() const
{
    auto* peer = content != nullptr ? content->getPeer() : nullptr;
    jassert (peer != nullptr);
    return *peer;
}

void waitForExposePaints (const int& paintCounter)
{
    // seen starts at -1, so the first round always pumps. Example: counter 0, then 2 after the
    // first pump, still 2 after the second, so the loop stops at the third check; 20 rounds of 200
    // ms cap it.
    for (int seen = -1, i = 0; i < 20 && paintCounter != seen; ++i)
    {
        seen = paintCounter;
        testsupport::pumpFor (200);
    }
}
} // namespace guitest
