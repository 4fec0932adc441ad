#include "gui/editor/OpenGLAvailability.h"

#include "app/XConnection.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
// The X headers' macros clash with JUCE's names.
#undef Bool
#undef KeyPress
#undef Status

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <mutex>

namespace openglavailability
{
namespace
{
// What JUCE asks of the display for its default pixel format (8 bits a
// colour and alpha, a 16-bit depth buffer, no stencil or accumulation),
// without the optional multisampling it drops when nothing matches.
const int editorAttributes[] = {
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

int ignoreXError (::Display*, XErrorEvent*)
{
    return 0;
}

// GL_RENDERER of a context made on an unmapped 1 x 1 window on JUCE's own
// connection; the context current before (a host may have one) is current
// again afterwards.
juce::String readRendererName()
{
    auto* display = xconnection::display();
    if (display == nullptr)
        return {};

    const xconnection::ScopedLock lock (display);
    int errorBase = 0, eventBase = 0;
    if (! glXQueryExtension (display, &errorBase, &eventBase))
        return {};

    int count = 0;
    auto* configs = glXChooseFBConfig (display, DefaultScreen (display), editorAttributes, &count);
    if (configs == nullptr || count <= 0)
    {
        if (configs != nullptr)
            XFree (configs);
        return {};
    }
    const auto config = configs[0];
    XFree (configs);

    auto* visual = glXGetVisualFromFBConfig (display, config);
    if (visual == nullptr)
        return {};

    auto* const previousDisplay = glXGetCurrentDisplay();
    const auto previousContext = glXGetCurrentContext();
    const auto previousDraw = glXGetCurrentDrawable();
    const auto previousRead = glXGetCurrentReadDrawable();

    XSync (display, False);
    auto* const previousHandler = XSetErrorHandler (ignoreXError);

    const auto root = RootWindow (display, visual->screen);
    XSetWindowAttributes attributes {};
    attributes.colormap = XCreateColormap (display, root, visual->visual, AllocNone);
    attributes.border_pixel = 0;
    const auto window = XCreateWindow (display, root, 0, 0, 1, 1, 0, visual->depth, InputOutput, visual->visual,
                                       CWColormap | CWBorderPixel, &attributes);

    juce::String name;
    if (auto context = glXCreateNewContext (display, config, GLX_RGBA_TYPE, nullptr, True))
    {
        if (glXMakeContextCurrent (display, window, window, context))
        {
            if (const auto* text = glGetString (GL_RENDERER))
                name = juce::String::fromUTF8 (reinterpret_cast<const char*> (text));
            glXMakeContextCurrent (display, None, None, nullptr);
        }
        glXDestroyContext (display, context);
    }

    XDestroyWindow (display, window);
    XFreeColormap (display, attributes.colormap);
    XFree (visual);
    XSync (display, False);
    XSetErrorHandler (previousHandler);

    if (previousContext != nullptr && previousDisplay != nullptr)
        glXMakeContextCurrent (previousDisplay, previousDraw, previousRead, previousContext);
    return name;
}
} // namespace

bool displayCanRender()
{
    auto* display = xconnection::display();
    if (display == nullptr)
        return false;

    const xconnection::ScopedLock lock (display);
    int errorBase = 0, eventBase = 0;
    if (! glXQueryExtension (display, &errorBase, &eventBase))
        return false;

    int count = 0;
    auto* configs = glXChooseFBConfig (display, DefaultScreen (display), editorAttributes, &count);
    if (configs != nullptr)
        XFree (configs);
    return configs != nullptr && count > 0;
}

juce::String rendererName()
{
    // The display's renderer does not change while the program runs.
    static std::once_flag once;
    static juce::String name;
    std::call_once (once, [] { name = readRendererName(); });
    return name;
}

bool isSoftwareRenderer (const juce::String& renderer)
{
    // Mesa's names: "llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", and
    // "Software Rasterizer" for swrast.
    for (const char* word : { "llvmpipe", "softpipe", "swrast", "software rasterizer" })
        if (renderer.containsIgnoreCase (word))
            return true;
    return false;
}

bool softwareRendererAllowed()
{
    const auto* value = std::getenv (softwareRendererOverride);
    return value != nullptr && juce::String (value).trim() == "1";
}
} // namespace openglavailability
