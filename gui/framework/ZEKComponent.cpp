#include "gui/framework/ZEKComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

void ZEKComponent::refuseKeyboardFocus (juce::Component& widget)
{
    widget.setWantsKeyboardFocus (false);
    widget.setMouseClickGrabsKeyboardFocus (false);
}
