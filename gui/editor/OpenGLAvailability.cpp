#include "gui/editor/OpenGLAvailability.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
// The X headers' macros clash with JUCE's names.
#undef Bool
#undef KeyPress
#undef Status

#include <juce_gui_basics/juce_gui_basics.h>
// JUCE's own display connection: the context is made on it.
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>

namespace openglavailability
{
bool displayCanRender()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    int errorBase = 0, eventBase = 0;
    if (! glXQueryExtension (display, &errorBase, &eventBase))
        return false;

    // What JUCE asks of the display for its default pixel format (8 bits a
    // colour and alpha, a 16-bit depth buffer, no stencil or accumulation),
    // without the optional multisampling it drops when nothing matches.
    const int attributes[] = {
        GLX_RENDER_TYPE,      GLX_RGBA_BIT,
        GLX_DOUBLEBUFFER,     True,
        GLX_RED_SIZE,         8,
        GLX_GREEN_SIZE,       8,
        GLX_BLUE_SIZE,        8,
        GLX_ALPHA_SIZE,       8,
        GLX_DEPTH_SIZE,       16,
        GLX_STENCIL_SIZE,     0,
        GLX_ACCUM_RED_SIZE,   0,
        GLX_ACCUM_GREEN_SIZE, 0,
        GLX_ACCUM_BLUE_SIZE,  0,
        GLX_ACCUM_ALPHA_SIZE, 0,
        None
    };
    int count = 0;
    auto* configs = glXChooseFBConfig (display, DefaultScreen (display), attributes, &count);
    if (configs != nullptr)
        XFree (configs);
    return configs != nullptr && count > 0;
}
} // namespace openglavailability
