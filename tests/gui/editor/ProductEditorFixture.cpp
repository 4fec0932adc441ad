#include "tests/gui/editor/ProductEditorFixture.h"

#include "app/OrvaneAudioProcessor.h"
#include "app/ZEK_ModelManager.h"
#include "framework/ZEKFolders.h"
#include "gui/editor/OrvaneMainPanel.h"
#include "gui/editor/ProductEditorInstaller.h"
#include "tests/app/ProcessorTestSupport.h"
#include "tests/support/app/StandInEditor.h"
#include "tests/support/gui/GuiTestEnvironment.h"

namespace editortest
{
juce::String settingsText (const Values& values)
{
    juce::XmlElement root ("settings");
    for (const auto& [name, value] : values)
    {
        auto* child = root.createNewChildElement ("VALUE");
        child->setAttribute ("name", name);
        child->setAttribute ("val", value);
    }
    return root.toString();
}

Values valuesInFile (const juce::File& file)
{
    Values values;
    if (auto root = juce::parseXML (file))
        for (auto* child : root->getChildIterator())
            values.emplace_back (child->getStringAttribute ("name"), child->getStringAttribute ("val"));
    return values;
}

ProductEditorFixture::ProductEditorFixture()
{
    installProductEditor();
}

ProductEditorFixture::~ProductEditorFixture()
{
    deleteEditor();
    real.reset();
    librarytest::deliverQueued();
    StandInEditor::install();
}

juce::File ProductEditorFixture::settingsFile()
{
    // The harness made the folders before the product named its folder.
    return ZEKFolders::getInstance()->rootFolder.getChildFile ("settings.xml");
}

void ProductEditorFixture::start (const Values& values, const juce::StringArray& presetNames)
{
    guitest::ensureFactoryWavetables();
    proctest::resetApplicationFiles();

    Values all = values;
    bool hasSwitch = false;
    for (const auto& v : values)
        hasSwitch = hasSwitch || v.first == "opengl_disabled";
    if (! hasSwitch)
        all.insert (all.begin(), { "opengl_disabled", "1" });
    EXPECT_TRUE (settingsFile().replaceWithText (settingsText (all)));

    for (int i = 0; i < presetNames.size(); ++i)
    {
        librarytest::Preset preset;
        preset.attack = 0.1f * (float) (i + 1);
        librarytest::writePreset (presetRoot.getFile(), "User", presetNames[i] + ".op2", preset);
    }

    real = std::make_unique<librarytest::RealProcessor> (presetRoot.getFile());
    librarytest::deliverQueued();
    EXPECT_EQ (processor().getModelManager()->getSettingsFile(), settingsFile());
    productEditor = dynamic_cast<OrvaneAudioProcessorEditor*> (processor().createEditorIfNeeded());
    ASSERT_NE (productEditor, nullptr);
}

OrvaneMainPanel& ProductEditorFixture::mainPanel()
{
    return *editor().getMainPanel();
}

juce::ComponentPeer& ProductEditorFixture::show()
{
    host = std::make_unique<guitest::DesktopHost> (editor());
    return host->getPeer();
}

void ProductEditorFixture::deleteEditor()
{
    // The editor goes before its window, as when a host closes a plug-in's
    // window: its OpenGL context leaves with it. The other way round, JUCE
    // keeps the context's child window tied to the window's deleted peer
    // until the editor goes, and the X events for it that the host's message
    // pumping serves meanwhile reach that peer.
    if (real != nullptr && real->processor != nullptr)
        if (auto* active = processor().getActiveEditor())
            delete active;
    host.reset();
    productEditor = nullptr;
    juce::LookAndFeel::setDefaultLookAndFeel (&guitest::installedLookAndFeel());
}

OrvaneAudioProcessorEditor& ProductEditorFixture::reopenEditor()
{
    deleteEditor();
    productEditor = dynamic_cast<OrvaneAudioProcessorEditor*> (processor().createEditorIfNeeded());
    EXPECT_NE (productEditor, nullptr);
    return *productEditor;
}
} // namespace editortest
