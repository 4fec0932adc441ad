#pragma once

// The "patches" page of the drawer: the bank list with its "new bank" and
// "delete bank" buttons, the characteristics selector, the search field
// over the preset list, and the info panel, all over one preset library.
// The page keeps no preset data; it wires the children to the library and
// asks the main panel for the dialogs with action messages. The names of
// the banks to delete travel as the page's pending list, never parsed back
// from the message text. What the library's scans skipped is said once in
// the preset list's notice box: when the page is made and after each rescan
// that skipped something new.

#include "gui/browser/FolderListBox.h"
#include "gui/browser/OrvanePresetFilterSelector.h"
#include "gui/browser/OrvanePresetInfo.h"
#include "gui/browser/PresetFolderListBoxModel.h"
#include "gui/browser/PresetListBoxModel.h"
#include "gui/browser/Spotlight.h"
#include "gui/browser/SpotlightListener.h"
#include "gui/browser/ZEKPresetListBox.h"
#include "gui/framework/ZEKBrowserAddButton.h"
#include "gui/framework/ZEKBrowserDelButton.h"
#include "gui/framework/ZEKPanel.h"
#include "presets/PresetManagerListener.h"

#include <juce_events/juce_events.h>

#include <memory>

class ZEKEditorInterface;
class ZEKPresetManagerInterface;

class OrvanePresetBrowser : public ZEKPanel,
                            public juce::Button::Listener,
                            public SpotlightListener,
                            public juce::ActionListener,
                            public juce::ActionBroadcaster,
                            public PresetManagerListener
{
public:
    explicit OrvanePresetBrowser (ZEKEditorInterface* editor);
    ~OrvanePresetBrowser() override;

    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    void spotlightTextChanged (const juce::String& text) override;
    void actionListenerCallback (const juce::String& message) override;
    void presetManagerChanged (int code, int argument) override;

    // The banks "delete bank" last asked to delete, in row order.
    const juce::StringArray& getPendingBankDeletion() const noexcept { return pendingBankDeletion; }

    FolderListBox& getBankList() noexcept { return *bankList; }
    ZEKPresetListBox& getPresetList() noexcept { return *presetList; }
    OrvanePresetFilterSelector& getSelector() noexcept { return *selector; }
    Spotlight& getSearchField() noexcept { return *searchField; }
    OrvanePresetInfo& getInfoPanel() noexcept { return *info; }

private:
    void showNewSkips();

    ZEKEditorInterface* editor = nullptr;
    std::unique_ptr<PresetFolderListBoxModel> bankListModel;
    std::unique_ptr<PresetListBoxModel> presetListModel;
    ZEKPresetManagerInterface* library = nullptr;

    std::unique_ptr<FolderListBox> bankList;
    std::unique_ptr<ZEKBrowserAddButton> newBankButton;
    std::unique_ptr<ZEKBrowserDelButton> deleteBankButton;
    std::unique_ptr<OrvanePresetFilterSelector> selector;
    std::unique_ptr<Spotlight> searchField;
    std::unique_ptr<ZEKPresetListBox> presetList;
    std::unique_ptr<OrvanePresetInfo> info;

    juce::StringArray pendingBankDeletion;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvanePresetBrowser)
};
