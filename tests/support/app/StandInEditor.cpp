/*
 * A placeholder editor that sizes itself from the processor's zoom, paints the processor's name,
 * and forwards parameter changes to the controls registered for each parameter index. install
 * makes it what the processor's editor factory builds. Listeners are kept per index in
 * registration order, with no duplicates. Removal takes a listener out of every index it was
 * registered for.
 */
#include "tests/support/app/StandInEditor.h"

#include "app/OrvaneAudioProcessor.h"
#include "app/ZEK_ModelManager.h"
#include "framework/ZEKGUIParameterListener.h"

#include <algorithm>

StandInEditor::StandInEditor (OrvaneAudioProcessor& processor)
    : juce::AudioProcessorEditor (processor)
{
    // The standalone window's computer keys play notes: focus stays there.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);

    // Without a model manager, the editor takes the size for zoom 1.
    const auto* settings = processor.getModelManager();
    const float zoom = settings != nullptr ? settings->getZoomFactor() : 1.0f;
    setSize (ZEK_ModelManager::editorWidthForZoom (zoom), ZEK_ModelManager::editorHeightForZoom (zoom));
}

StandInEditor::~StandInEditor() = default;

void StandInEditor::install()
{
    OrvaneAudioProcessor::setEditorFactory ([] (OrvaneAudioProcessor& p) -> juce::AudioProcessorEditor* { return new StandInEditor (p); });
}

void StandInEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff202428));
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (32.0f));
    g.drawText (processor.getName(), getLocalBounds(), juce::Justification::centred);
}

void StandInEditor::parameterChanged (int index, float normalised, float plain)
{
    const auto found = parameterListeners.find (index);
    if (found == parameterListeners.end())
        return;

    // A copy: a control may unregister itself while it is told.
    const auto listeners = found->second;
    for (auto* listener : listeners)
        listener->parameterChanged (index, normalised, plain);
}

void StandInEditor::addParameterListener (int index, ZEKGUIParameterListener* listener)
{
    if (listener == nullptr)
        return;

    // operator[] creates an empty list for an index seen for the first time; a listener already on
    // that list is not added again.
    auto& list = parameterListeners[index];
    if (std::find (list.begin(), list.end(), listener) == list.end())
        list.push_back (listener);
}

void StandInEditor::removeParameterListener (ZEKGUIParameterListener* listener)
{
    // Lists that become empty stay in the map, so parameterChanged still finds them and tells
    // nobody.
    for (auto& entry : parameterListeners)
        entry.second.erase (std::remove (entry.second.begin(), entry.second.end(), listener), entry.second.end());
}
