#pragma once

// The product's editor: the main panel laid out once at 1069 x 682 and shown
// at any zoom from 0.6 to 4 through one transform, with a fixed aspect ratio
// and a corner resizer whose drag stores the zoom in the interface settings.
// OpenGL is attached 1500 ms after construction unless "opengl_disabled"
// says otherwise or the display's renderer is a software one. Its look-and-feel is the application's default while it is
// the newest editor alive. Message thread only.

#include "gui/framework/ZEKAudioProcessorEditor.h"

#include <juce_opengl/juce_opengl.h>

#include <functional>
#include <memory>

class OrvaneAudioProcessor;
class OrvaneLookAndFeel;
class OrvaneMainPanel;
class ZEK_ModelManager;

class OrvaneAudioProcessorEditor : public ZEKAudioProcessorEditor,
                                   public juce::Timer
{
public:
    static constexpr int baseWidth = 1069;      // the main panel's own size
    static constexpr int baseHeight = 682;
    static constexpr int openGLDelayMs = 1500;

    explicit OrvaneAudioProcessorEditor (OrvaneAudioProcessor& processor);

    // Detaches OpenGL, deletes the main panel, clears the default
    // look-and-feel and then deletes it.
    ~OrvaneAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void refreshAll() override;
    void setSavedEditorIndex (int page) override;
    int getSavedEditorIndex() override;
    void setInterfaceZoomFactor (float zoom) override;

    // The deferred OpenGL start (once).
    void timerCallback() override;

    float getInterfaceZoomFactor() override;

    OrvaneMainPanel* getMainPanel() const noexcept { return mainPanel; }

    // "opengl_disabled" read as C's atoi does: leading blanks, an optional
    // sign, decimal digits; 0 when there are none.
    static int readSwitchValue (const juce::String& text);

    // What the timer does when OpenGL is wanted; tests replace it to watch
    // the decision. The default attaches the context to the editor.
    std::function<void()> attachOpenGL;
    bool isOpenGLAttached() const { return openGLContext.isAttached(); }

private:
    // The corner's constraint (limits, aspect ratio), which also keeps the
    // size the drag asked for last: the window manager may apply an earlier
    // step's size after a later one while the button is still down, and the
    // final size only once it is up, so the drag's end stores that size.
    class CornerConstrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        explicit CornerConstrainer (OrvaneAudioProcessorEditor& e) : editor (e) {}
        void resizeStart() override { askedWidth = 0; }
        void applyBoundsToComponent (juce::Component& component, juce::Rectangle<int> bounds) override;
        void resizeEnd() override;

    private:
        OrvaneAudioProcessorEditor& editor;
        int askedWidth = 0;
    };

    ZEK_ModelManager* settingsStore() const;
    static juce::String formatZoom (float zoom);
    void storeZoomOfWidth (int width);

    bool resizingByCode = false;
    CornerConstrainer cornerConstrainer { *this };

    juce::OpenGLContext openGLContext;
    OrvaneAudioProcessor& product;
    std::unique_ptr<OrvaneLookAndFeel> lookAndFeel;
    OrvaneMainPanel* mainPanel = nullptr;   // owned by the base as its main component

    JUCE_DECLARE_NON_COPYABLE (OrvaneAudioProcessorEditor)
};
