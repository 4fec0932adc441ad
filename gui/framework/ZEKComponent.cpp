/*
 * Forwards the refusal of keyboard focus to KeyboardFocusRule.
 */
#include "gui/framework/ZEKComponent.h"

#include "gui/framework/KeyboardFocusRule.h"

void ZEKComponent::refuseKeyboardFocus (juce::Component& widget)
{
    KeyboardFocusRule::refuse (widget);
}
