/*
 * Builds a 400 by 300 editor that counts refreshAll calls. While a TestEditorInstall lives, the
 * processor's editor factory makes TestEditors; destroying it installs StandInEditor.
 */
#include "tests/support/gui/TestEditor.h"

#include "app/OrvaneAudioProcessor.h"
#include "tests/support/app/StandInEditor.h"

namespace guitest
{
TestEditor::TestEditor (ZEKAudioProcessor& processor) : ZEKAudioProcessorEditor (processor)
{
    setSize (400, 300);
}

void TestEditor::refreshAll()
{
    ++refreshAllCalls;
    getParameterListeners().callAllListeners ([] (ZEKGUIParameterListener& l) { l.refreshParameters(); });

    // A copy: a target may leave the list while re-finding its connection.
    const auto targets = getConnectionManager()->connectionListeners;
    for (auto* target : targets)
        if (getConnectionManager()->connectionListeners.contains (target))
            target->findConnection();
}

namespace
{
juce::AudioProcessorEditor* makeTestEditor (OrvaneAudioProcessor& processor)
{
    return new TestEditor (processor);
}
} // namespace

TestEditorInstall::TestEditorInstall()
{
    OrvaneAudioProcessor::setEditorFactory (&makeTestEditor);
}

TestEditorInstall::~TestEditorInstall()
{
    // Installs StandInEditor's factory after each TestEditorInstall ends.
    StandInEditor::install();
}
} // namespace guitest
