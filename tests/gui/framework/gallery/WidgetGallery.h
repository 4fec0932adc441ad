#pragma once

// The widget gallery: one fixed-state panel per widget family, bound to a
// quiet editor whose parameter values come from a table. Used by the golden
// tests and shown by the gallery program with --widgets. Test-only.

#include "tests/support/gui/QuietEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace gallery
{
// Answers reads from `values` and ignores every write: the panels only show.
class GalleryEditor : public QuietEditor
{
public:
    std::map<int, float> values;

    float getParameter (int index) override { const auto it = values.find (index); return it != values.end() ? it->second : 0.0f; }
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
