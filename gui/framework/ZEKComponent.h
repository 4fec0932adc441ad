#pragma once

namespace juce { class Component; }

// The fade of a widget whose module can be switched off: the owning panel
// tells it whether its module is on and which alpha to fade to, and the
// widget paints from the two values. While locked neither value changes, so
// an owner can keep a widget out of the fade. Nothing here repaints: the
// owner that changes the values repaints the widget.
class ZEKComponent
{
public:
    virtual void setModuleEnabled (bool enabled)
    {
        if (! locked)
            moduleEnabled = enabled;
    }

    virtual void setModuleAlpha (float alpha)
    {
        if (! locked)
            moduleAlpha = alpha;
    }

    virtual void setLocked (bool shouldBeLocked) { locked = shouldBeLocked; }

    bool moduleEnabled = true;
    float moduleAlpha = 1.0f;
    bool locked = false;

    // The computer keyboard plays notes through the main window: a widget
    // takes no keyboard focus, also not from a click. Derived widgets call
    // this on themselves in their constructors.
    static void refuseKeyboardFocus (juce::Component& widget);

protected:
    ZEKComponent() = default;
    ZEKComponent (const ZEKComponent&) = default;
    ZEKComponent& operator= (const ZEKComponent&) = default;

    // A widget is deleted as its component, never through this part.
    ~ZEKComponent() = default;
};
