#pragma once

// The preset pop-up under the toolbar's preset name: a search field, the
// tag cloud (tag and bank filters) and a preset list in a 351 x 510 panel.
// Typing filters, tags filter, a click in the list loads. The toolbar builds
// one per opening and hands it to a pop-up menu as its only custom item.
//
// The menu holds the keyboard while it is open, so the pop-up passes the
// computer keys on to the editor's window: presets are played as they are
// tried. It takes the keyboard focus when it appears and whenever an edit of
// its search field ends (the editor's keyboard-focus rule); a click never
// gives it the focus.

#include "gui/browser/OrvanePresetFilterTagCloud.h"
#include "gui/browser/PresetListBoxModel.h"
#include "gui/browser/Spotlight.h"
#include "gui/browser/SpotlightListener.h"
#include "gui/browser/ZEKPresetListBox.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZEKEditorInterface;
class ZEKPresetManagerInterface;

class OrvanePresetBrowserCallout : public juce::Component,
                                   public juce::Button::Listener,
                                   public SpotlightListener,
                                   public juce::ActionListener,
                                   public juce::ActionBroadcaster,
                                   private juce::AsyncUpdater
{
public:
    static constexpr int idealWidth = 351;
    static constexpr int idealHeight = 510;
    static constexpr int maxBankTags = 20;

    explicit OrvanePresetBrowserCallout (ZEKEditorInterface* editor);
    ~OrvanePresetBrowserCallout() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    // Key changes reach the editor's window when the pop-up is a window of its own.
    bool keyStateChanged (bool isKeyDown) override;
    void buttonClicked (juce::Button*) override {}
    void spotlightTextChanged (const juce::String& text) override;
    void actionListenerCallback (const juce::String&) override {}

    // The tag cloud's height: the sum of its containers' heights, after laying them out.
    int layoutContainers();

    Spotlight& getSearchField() noexcept { return *searchField; }
    OrvanePresetFilterTagCloud& getTagCloud() noexcept { return *tagCloud; }
    ZEKPresetListBox& getPresetList() noexcept { return *presetList; }

private:
    void handleAsyncUpdate() override;
    juce::Component* editorWindow() const;

    ZEKEditorInterface* editor = nullptr;
    ZEKPresetManagerInterface* library = nullptr;
    bool focusTaken = false;
    std::unique_ptr<PresetListBoxModel> presetListModel;
    std::unique_ptr<Spotlight> searchField;
    std::unique_ptr<OrvanePresetFilterTagCloud> tagCloud;
    std::unique_ptr<ZEKPresetListBox> presetList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvanePresetBrowserCallout)
};

// The pop-up menu item that owns a callout: not triggered by clicks inside,
// its ideal size the callout's.
class PresetBrowserMenuItem : public juce::PopupMenu::CustomComponent
{
public:
    explicit PresetBrowserMenuItem (std::unique_ptr<OrvanePresetBrowserCallout> callout);

    void getIdealSize (int& width, int& height) override;
    void resized() override;

    OrvanePresetBrowserCallout& getCallout() noexcept { return *content; }
    // Deletes the callout now: the menu window that holds this item is
    // deleted later, maybe after the library the callout listens to.
    void dropCallout() { content.reset(); }

private:
    std::unique_ptr<OrvanePresetBrowserCallout> content;
};
