#include "tests/support/gui/DesktopHost.h"

#include "tests/support/gui/InputDriver.h"

#include "tests/support/MessageManagerFixture.h"

namespace guitest
{
void parkPointer()
{
    juce::Desktop::setMousePosition (parkedPointer);
}

DesktopHost::DesktopHost (juce::Component& c, juce::Point<int> topLeft) : content (&c)
{
    parkPointer();
    c.setTopLeftPosition (topLeft);
    c.addToDesktop (0);
    if (auto* peer = c.getPeer())
        InputDriver::park (*peer);
    c.setVisible (true);
    testsupport::drainMessages();
}

DesktopHost::~DesktopHost()
{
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
    for (int seen = -1, i = 0; i < 20 && paintCounter != seen; ++i)
    {
        seen = paintCounter;
        testsupport::pumpFor (200);
    }
}
} // namespace guitest
