/*
 * Registers a factory so that the processor's createEditor returns a new
 * OrvaneAudioProcessorEditor bound to that processor.
 */
#include "gui/editor/ProductEditorInstaller.h"

#include "app/OrvaneAudioProcessor.h"
#include "gui/editor/OrvaneAudioProcessorEditor.h"

namespace
{
juce::AudioProcessorEditor* makeProductEditor (OrvaneAudioProcessor& processor)
{
    return new OrvaneAudioProcessorEditor (processor);
}
} // namespace

void installProductEditor()
{
    OrvaneAudioProcessor::setEditorFactory (&makeProductEditor);
}
