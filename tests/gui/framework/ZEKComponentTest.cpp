/*
 * Checks the shared module state mixed into widgets: its defaults for the enabled flag, alpha and
 * lock, the focus refusal, and that a lock freezes both alpha and the enabled flag until it is
 * released.
 */
#include "gui/framework/ZEKComponent.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace zek_component_test
{
namespace
{
// Pairs a plain component with the mixin, so the state can be tested apart from any drawn widget.
struct FadingWidget : juce::Component, ZEKComponent
{
    FadingWidget() { refuseKeyboardFocus (*this); }
};

TEST (ZEKComponent, AFreshWidgetIsEnabledOpaqueAndUnlockedAndTakesNoFocus)
{
    FadingWidget w;
    EXPECT_TRUE (w.moduleEnabled);
    EXPECT_EQ (w.moduleAlpha, 1.0f);
    EXPECT_FALSE (w.locked);
    EXPECT_FALSE (w.getWantsKeyboardFocus());
    EXPECT_FALSE (w.getMouseClickGrabsKeyboardFocus());
}

TEST (ZEKComponent, TheLockFreezesBothValuesUntilItIsReleased)
{
    FadingWidget w;
    w.setModuleAlpha (0.7f);
    w.setLocked (true);
    w.setModuleAlpha (0.2f);
    w.setModuleEnabled (false);
    EXPECT_EQ (w.moduleAlpha, 0.7f);
    EXPECT_TRUE (w.moduleEnabled);

    // After unlocking, the same setters take effect, so the lock blocks setting rather than the
    // values.
    w.setLocked (false);
    w.setModuleAlpha (0.2f);
    w.setModuleEnabled (false);
    EXPECT_EQ (w.moduleAlpha, 0.2f);
    EXPECT_FALSE (w.moduleEnabled);
}
} // namespace
} // namespace zek_component_test
