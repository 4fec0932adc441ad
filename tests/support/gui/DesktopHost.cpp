#include "tests/support/gui/DesktopHost.h"

#include "tests/support/MessageManagerFixture.h"

namespace guitest
{
void parkPointer()
{
    juce::Desktop::setMousePosition ({ 1599, 1199 });
}

DesktopHost::DesktopHost (juce::Component& c, juce::Point<int> topLeft) : content (c)
{
    parkPointer();
    content.setTopLeftPosition (topLeft);
    content.addToDesktop (0);
    content.setVisible (true);
    testsupport::drainMessages();
}

DesktopHost::~DesktopHost()
{
    if (content.isOnDesktop())
        content.removeFromDesktop();
    testsupport::drainMessages();
}

juce::ComponentPeer& DesktopHost::getPeer() const
{
    auto* peer = content.getPeer();
    jassert (peer != nullptr);
    return *peer;
}
} // namespace guitest
