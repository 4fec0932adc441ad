#pragma once

// Whether the editor's display can give an OpenGL context the pixel format
// the editor asks for. JUCE 7.0.5 goes on to dereference the missing
// configuration when there is none (a display without GLX, or without a
// matching visual) and the editor crashes on its render thread; the editor
// draws without OpenGL there instead.
namespace openglavailability
{
bool displayCanRender();
}
