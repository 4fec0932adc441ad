#pragma once

// The dot of one output of one modulation source module. Pressing it lights
// the empty drop zones; dragging it carries "Connection Source" to a zone,
// which previews the connection while the drag rests there. The dot has the
// colour of the module's slot and ignores its panel's fade.

#include "framework/ZEKGUIConnectionListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ModuleIdentifierBase;
class ZEKEditorInterface;

class ConnectionSource : public juce::Component,
                         private GUIConnectionSourceListener
{
public:
    ConnectionSource (ZEKEditorInterface* owner, ModuleIdentifierBase* sourceModule, int outputIndex);
    ~ConnectionSource() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // The dot without the ring, at 0.6 of its alpha, of the given size.
    static juce::Image makeDragImage (juce::Colour colour, int width, int height);

    // The listener side the connection manager holds.
    GUIConnectionSourceListener* asSourceListener() noexcept { return this; }

    ZEKEditorInterface* const owner;
    const juce::Colour colour;
    ModuleIdentifierBase* const sourceModule;
    const int outputIndex;
    bool highlighted = false;

private:
    void highlight (const ModuleIdentifierBase* module, int output) override;
    void unhighlight (const ModuleIdentifierBase* module, int output) override;
    void clearHighlight() override;

    bool matches (const ModuleIdentifierBase* module, int output) const noexcept;
    void setDropHighlightOnAllZones (bool on);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectionSource)
};
