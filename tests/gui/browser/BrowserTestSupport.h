#pragma once

// The browser's tests: a real preset library over a fresh application root
// (files written first), the recording editor interface handing it out, and
// a host that plays the main panel's part: it holds the "patches" page,
// records every action message, builds the dialog each "open ..." message
// asks for with the arguments the main panel uses, relays the update
// messages to the page and closes the newest overlay on "close current
// window".

#include "gui/browser/AddBankDialog.h"
#include "gui/browser/BrowserActions.h"
#include "gui/browser/DeleteBankDialog.h"
#include "gui/browser/DeletePresetDialog.h"
#include "gui/browser/OrvanePresetBrowser.h"
#include "gui/browser/SaveAsDialog.h"
#include "tests/presets/LibraryTestSupport.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/gui/DesktopHost.h"
#include "tests/support/gui/GuiTestEnvironment.h"
#include "tests/support/gui/ImageProbes.h"
#include "tests/support/gui/InputDriver.h"
#include "tests/support/gui/RecordingEditorInterface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace juce
{
// Readable failures: "a|b|c".
inline void PrintTo (const StringArray& array, std::ostream* os)
{
    *os << '"' << array.joinIntoString ("|") << '"';
}

inline void PrintTo (const Rectangle<int>& r, std::ostream* os)
{
    *os << r.toString();
}
} // namespace juce

namespace browsertest
{
using librarytest::Preset;

// The main panel's part, as the product's main panel must play it.
class MainPanelStandIn : public juce::Component, public juce::ActionListener
{
public:
    static constexpr int pageX = 7;
    static constexpr int pageY = 440;

    explicit MainPanelStandIn (ZEKEditorInterface& editorInterface) : editor (editorInterface)
    {
        setSize (1069, 682);
        setOpaque (true);
    }

    ~MainPanelStandIn() override
    {
        overlays.clear();
        if (page != nullptr)
            page->removeActionListener (this);
    }

    // The "patches" page as the drawer shows it (1055 x 202 below the tabs).
    OrvanePresetBrowser& buildPage()
    {
        page = std::make_unique<OrvanePresetBrowser> (&editor);
        page->addActionListener (this);
        page->setBounds (pageX, pageY, 1055, 202);
        addAndMakeVisible (*page);
        return *page;
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF0A0A0A)); }

    void actionListenerCallback (const juce::String& message) override
    {
        messages.push_back (message.toStdString());
        auto* library = editor.getPresetManager();
        if (message == BrowserActions::openSaveAs)
            show (new SaveAsDialog (library));
        else if (message == BrowserActions::openDeletePreset)
            show (new DeletePresetDialog (&editor));
        else if (message == BrowserActions::openNewBank)
            show (new AddBankDialog (library));
        else if (message.startsWith ("open delete bank window") && page != nullptr)
            show (new DeleteBankDialog (library, page->getPendingBankDeletion()));
        else if (message == BrowserActions::closeCurrentWindow)
            closeTopOverlay();
        else if ((message == BrowserActions::updateBankFolder || message == BrowserActions::updatePresetFolder)
                 && page != nullptr)
            page->actionListenerCallback (message);
    }

    void show (BrowserDialog* dialog)
    {
        dialog->setBounds (0, 0, 1069, 682);
        dialog->addActionListener (this);
        overlays.add (dialog);
        addAndMakeVisible (dialog);
    }

    void closeTopOverlay()
    {
        if (! overlays.isEmpty())
            overlays.removeLast();
    }

    BrowserDialog* topOverlay() const { return overlays.isEmpty() ? nullptr : overlays.getLast(); }

    ZEKEditorInterface& editor;
    std::unique_ptr<OrvanePresetBrowser> page;
    juce::OwnedArray<BrowserDialog> overlays;
    std::vector<std::string> messages;
};

// A library started over files the test wrote, with the page's editor.
struct LibraryFixture : ::testing::Test
{
    juce::File presetsFolder() const { return root.getFile().getChildFile ("Presets"); }

    // Writes <bank>/<name>.op2 (the "info" name is the file's).
    juce::File write (const juce::String& bank, const juce::String& name, Preset preset = {})
    {
        if (preset.infoName.isEmpty())
            preset.infoName = name;
        return librarytest::writePreset (root.getFile(), bank, name + ".op2", preset);
    }

    OrvanePresetManager& start()
    {
        library = std::make_unique<librarytest::Started> (root.getFile());
        editor.presetManager = &**library;
        editor.presetLibrary = &**library;
        deliver();
        return **library;
    }

    static void deliver() { librarytest::deliverQueued(); }

    OrvanePresetManager& lib() { return **library; }

    testsupport::TempFolder root;
    std::unique_ptr<librarytest::Started> library;
    guitest::RecordingEditorInterface editor;
};

// The library and the host with the page, on the desktop.
struct PageFixture : LibraryFixture
{
    OrvanePresetBrowser& open()
    {
        if (library == nullptr)
            start();
        host = std::make_unique<MainPanelStandIn> (editor);
        editor.mainComponent = host.get();
        auto& page = host->buildPage();
        window = std::make_unique<guitest::DesktopHost> (*host);
        deliver();
        return page;
    }

    OrvanePresetBrowser& page() { return *host->page; }

    // A child of the page by component name (searching the whole tree).
    template <typename T = juce::Component>
    T* find (juce::Component& parent, const juce::String& name)
    {
        if (parent.getName() == name)
            if (auto* t = dynamic_cast<T*> (&parent))
                return t;
        for (auto* child : parent.getChildren())
            if (auto* found = find<T> (*child, name))
                return found;
        return nullptr;
    }

    ~PageFixture() override
    {
        window.reset();
        host.reset();
        deliver();
    }

    std::unique_ptr<MainPanelStandIn> host;
    std::unique_ptr<guitest::DesktopHost> window;
    guitest::InputDriver input;
};
} // namespace browsertest
