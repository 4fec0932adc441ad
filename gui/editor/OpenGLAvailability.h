#pragma once

#include <juce_core/juce_core.h>

// What the editor's display offers for OpenGL.
//
// Whether it can give a context the pixel format the editor asks for: JUCE
// 7.0.5 goes on to dereference the missing configuration when there is none
// (a display without GLX, or without a matching visual) and the editor
// crashes on its render thread; the editor draws without OpenGL there.
//
// Whether its renderer is a software one (Mesa's llvmpipe, softpipe or
// swrast, common under Xvfb, in virtual machines and remote desktops): there
// OpenGL draws on the processor and costs far more than JUCE's own renderer,
// so the editor draws without it unless the user asks for it anyway.
namespace openglavailability
{
bool displayCanRender();

// The display's GL_RENDERER, read once from a short-lived context of the
// editor's pixel format; empty when no context can be made.
juce::String rendererName();

// True for the renderer names of software rasterisers.
bool isSoftwareRenderer (const juce::String& renderer);

// The environment variable that makes the editor use OpenGL on a software
// renderer too ("1").
constexpr const char* softwareRendererOverride = "ORVANE2_OPENGL_ON_SOFTWARE_RENDERER";
bool softwareRendererAllowed();
} // namespace openglavailability
