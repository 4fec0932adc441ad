#include "app/OrvaneAudioProcessor.h"
#include "app/standalone/OrvaneStandaloneWindowApplication.h"
#include "gui/editor/ProductEditorInstaller.h"
#include "presets/PresetLibraryInstaller.h"

namespace
{
// Installs the product's parts above the processor library (through
// OrvaneAudioProcessor::setPresetLibraryFactory and setEditorFactory) before
// the window makes the first processor.
void installProductParts()
{
    installPresetLibrary();
    installProductEditor();
}

// The executable's application object: its parts are in place before the
// window is built.
class OrvaneApplication final : public OrvaneStandaloneWindowApplication
{
public:
    void initialise (const juce::String& commandLine) override
    {
        installProductParts();
        OrvaneStandaloneWindowApplication::initialise (commandLine);
        // JUCE took the single-instance lock before initialise.
        answerOtherInstances();
    }
};
} // namespace

START_JUCE_APPLICATION (OrvaneApplication)
