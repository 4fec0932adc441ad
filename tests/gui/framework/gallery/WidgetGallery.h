#pragma once

// The widget gallery: one fixed-state panel per widget family, bound to a
// quiet editor whose parameter values come from a table. Used by the golden
// tests and shown by the gallery program with --widgets. Test-only.

#include "gui/framework/ZEKEditorInterface.h"
#include "framework/ZEKGUIConnectionManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace gallery
{
// Answers reads from `values` and ignores every write: the panels only show.
class GalleryEditor : public ZEKEditorInterface
{
public:
    std::map<int, float> values;

    void setParameter (int, float) override {}
    void parameterChanged (int, float, float) override {}
    float getParameter (int index) override { const auto it = values.find (index); return it != values.end() ? it->second : 0.0f; }
    void addParameterListener (int, ZEKGUIParameterListener*) override {}
    void removeParameterListener (int, ZEKGUIParameterListener*) override {}
    void addConnectionListener (ZEKGUIConnectionListener*) override {}
    void addMessageListener (ZEKMessageListener*) override {}
    void removeConnectionListener (ZEKGUIConnectionListener*) override {}
    float queryProcessorValue() override { return 0.0f; }
    ZEKPresetManagerInterface* getPresetManager() override { return nullptr; }
    OrvanePresetManager* getPresetLibrary() override { return nullptr; }
    void setMidiLearnMode (bool) override {}
    bool isMidiLearnMode() override { return false; }
    void setMidiChannel (int) override {}
    void setMidiLearnTarget (MidiLearnToggleButton*, int) override {}
    MidiMessageProcessorInterface* getMidiMessageProcessor() override { return nullptr; }
    void* getAuxiliaryObject() override { return nullptr; }
    juce::Component* getMainComponent() override { return nullptr; }
    float getDefaultAlpha() override { return 0.5f; }
    void emptyHookA() override {}
    juce::String getParameterText (int) override { return {}; }
    juce::String getParameterName (int) override { return {}; }
    OrvaneSynthesizer* getSynthesizer() override { return nullptr; }
    ParameterManagerBaseInterface* getParameterManager() override { return nullptr; }
    float getParameterValue (int) override { return 0.0f; }
    void refreshAll() override {}
    void emptyHookB() override {}
    void sendOscControlName (const juce::String&) override {}
    void addOscTextListener (OSCTextListener*) override {}
    void removeOscTextListener (OSCTextListener*) override {}
    OscServerInterface* getOscServer() override { return nullptr; }
    OscClient* getOscClient() override { return nullptr; }
    ZEKGUIConnectionManager* getConnectionManager() override { return &connections; }
    void beginParameterGesture (int) override {}
    void endParameterGesture (int) override {}
    void setInterfaceZoomFactor (float) override {}
    float getInterfaceZoomFactor() override { return 1.0f; }

private:
    ZEKGUIConnectionManager connections;
};

// A dark panel that owns its samples.
struct FamilyPanel : juce::Component
{
    FamilyPanel (int w, int h) { setSize (w, h); setOpaque (true); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF242424)); }

    template <typename C>
    C& add (std::unique_ptr<C> c, juce::Rectangle<int> bounds)
    {
        auto& ref = *c;
        if (! bounds.isEmpty())
            ref.setBounds (bounds);
        addAndMakeVisible (ref);
        owned.push_back (std::unique_ptr<juce::Component> (c.release()));
        return ref;
    }

    std::vector<std::unique_ptr<juce::Component>> owned;
};

constexpr int numWidgetPanels = 5;

// The golden's name of panel `family` (0 .. numWidgetPanels - 1).
const char* widgetPanelName (int family);

// Builds panel `family`; its controls read `editor`, which must outlive it.
std::unique_ptr<FamilyPanel> makeWidgetPanel (int family, GalleryEditor& editor);

// The five panels stacked, with their editor.
class WidgetGalleryContent : public juce::Component
{
public:
    WidgetGalleryContent();
    ~WidgetGalleryContent() override;
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

private:
    GalleryEditor editor;
    std::vector<std::unique_ptr<FamilyPanel>> panels;
};

class WidgetGalleryWindow : public juce::DocumentWindow
{
public:
    WidgetGalleryWindow();
    void closeButtonPressed() override { if (onClose) onClose(); }
    std::function<void()> onClose;
};
} // namespace gallery
