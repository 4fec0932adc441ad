/*
 * Calls that a control makes (set, gesture, learn target, channel, OSC, refresh) each append one
 * text line to calls. parameterChanged, setMidiLearnMode and refreshAll fan out through the real
 * broadcaster and connection manager to whatever registered. getParameter and getParameterText
 * read the values table, so a test seeds values before a control reads them.
 */
#include "tests/support/gui/RecordingEditorInterface.h"

namespace guitest
{
void RecordingEditorInterface::setParameter (int index, float normalised)
{
    // juce::String of the float gives the shortest form, so 0.5 on index 12 is recorded as "set 12
    // 0.5".
    calls.push_back ("set " + std::to_string (index) + " " + juce::String (normalised).toStdString());
    if (echoSetParameter)
    {
        // Stored before the fan-out so a listener that calls getParameter inside its callback sees
        // the new value; the plain value sent is 0 and plainValues is left alone.
        values[index] = normalised;
        parameterChanged (index, normalised, 0.0f);
    }
}

void RecordingEditorInterface::parameterChanged (int index, float normalised, float plain)
{
    parameterListeners.callListeners (index, [&] (ZEKGUIParameterListener& l) { l.parameterChanged (index, normalised, plain); });
}

float RecordingEditorInterface::getParameter (int index)
{
    const auto it = values.find (index);
    return it != values.end() ? it->second : 0.0f;
}

float RecordingEditorInterface::getParameterValue (int index)
{
    const auto it = plainValues.find (index);
    return it != plainValues.end() ? it->second : 0.0f;
}

void RecordingEditorInterface::addParameterListener (int index, ZEKGUIParameterListener* listener)
{
    parameterListeners.addListener (index, listener);
}

void RecordingEditorInterface::removeParameterListener (int index, ZEKGUIParameterListener* listener)
{
    parameterListeners.removeListener (index, listener);
}

void RecordingEditorInterface::addConnectionListener (ZEKGUIConnectionListener* listener)
{
    connectionManager.addListener (listener);
}

void RecordingEditorInterface::removeConnectionListener (ZEKGUIConnectionListener* listener)
{
    connectionManager.removeListener (listener);
}

void RecordingEditorInterface::setMidiLearnMode (bool on)
{
    calls.push_back ("learnMode " + std::to_string (on ? 1 : 0));
    // Every registered parameter listener is told, whatever its index; switching off also forgets
    // the button chosen by setMidiLearnTarget.
    parameterListeners.callAllListeners ([on] (ZEKGUIParameterListener& l) { l.midiLearnModeChanged (on); });
    if (! on)
        lastLearnButton = nullptr;
}

void RecordingEditorInterface::setMidiChannel (int channel)
{
    calls.push_back ("channel " + std::to_string (channel));
}

void RecordingEditorInterface::setMidiLearnTarget (MidiLearnToggleButton* button, int index)
{
    calls.push_back ("learnTarget " + std::to_string (index));
    lastLearnButton = button;
}

juce::String RecordingEditorInterface::getParameterText (int index)
{
    // Three decimals plus a trailing space: a stored 0.5 reads "0.500 " and an absent index reads
    // "0.000 ".
    return juce::String (getParameter (index), 3) + " ";
}

juce::String RecordingEditorInterface::getParameterName (int index)
{
    const auto it = names.find (index);
    // Without a names entry, index 7 reads "Parameter 7".
    return it != names.end() ? it->second : juce::String ("Parameter " + juce::String (index));
}

void RecordingEditorInterface::refreshAll()
{
    calls.push_back ("refreshAll");
    parameterListeners.callAllListeners ([] (ZEKGUIParameterListener& l) { l.refreshParameters(); });
    // Each connection listener looks up its connection again after the parameters refresh, so one
    // call lets a test check both.
    for (auto* listener : connectionManager.connectionListeners)
        listener->findConnection();
}

void RecordingEditorInterface::sendOscControlName (const juce::String& identifier)
{
    calls.push_back ("osc " + identifier.toStdString());
}

void RecordingEditorInterface::beginParameterGesture (int index)
{
    calls.push_back ("begin " + std::to_string (index));
}

void RecordingEditorInterface::endParameterGesture (int index)
{
    calls.push_back ("end " + std::to_string (index));
}

std::vector<std::string> RecordingEditorInterface::callsStartingWith (const std::string& prefix) const
{
    std::vector<std::string> result;
    // rfind at position 0 only matches at the start, so "learn" returns both "learnMode 1" and
    // "learnTarget 12"; add the space to pick one kind.
    for (const auto& c : calls)
        if (c.rfind (prefix, 0) == 0)
            result.push_back (c);
    return result;
}
} // namespace guitest
