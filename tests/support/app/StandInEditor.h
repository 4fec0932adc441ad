#pragma once

#include "app/EditorParameterFanOut.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <vector>

class OrvaneAudioProcessor;
class ZEKGUIParameterListener;

// The editor of test programs without the product editor (installed through
// OrvaneAudioProcessor::setEditorFactory): the product name on a plain
// background, 1069 x 682 at zoom 1, and the parameter-changed fan-out to the
// controls registered per index. It never takes keyboard focus, so the
// standalone window keeps its computer keys.
class StandInEditor : public juce::AudioProcessorEditor,
                      public EditorParameterFanOut
{
public:
    static constexpr double baseWidth = 1069.5;
    static constexpr int baseHeight = 682;

    explicit StandInEditor (OrvaneAudioProcessor& processor);
    ~StandInEditor() override;

    // Makes OrvaneAudioProcessor::createEditor build a StandInEditor.
    static void install();

    void paint (juce::Graphics& g) override;

    // Tells every control registered for the index, in registration order.
    void parameterChanged (int index, float normalised, float plain) override;

    // A control may register for several indexes, and several controls for one.
    void addParameterListener (int index, ZEKGUIParameterListener* listener);
    void removeParameterListener (ZEKGUIParameterListener* listener);

private:
    std::map<int, std::vector<ZEKGUIParameterListener*>> parameterListeners;

    JUCE_DECLARE_NON_COPYABLE (StandInEditor)
};
