// The device setup the preferences keep: what a loaded JACK server reports
// late must not make the kept setup narrower than the one that plays.

#include "app/standalone/StoredDeviceSetup.h"
#include "tests/support/RowName.h"

#include <gtest/gtest.h>

namespace stored_device_setup_test
{
namespace
{
// A null pointer marks a row's attribute as not written at all, so stateWith leaves it out of the
// state instead of setting it.
constexpr const char* absent = nullptr;

// Builds a JACK device state like the one the preferences keep; only the channel attributes vary
// per row, and the device name is set so the tests can check it comes through unchanged.
std::unique_ptr<juce::XmlElement> stateWith (const char* outputs, const char* inputs = absent)
{
    auto state = std::make_unique<juce::XmlElement> ("DEVICESETUP");
    state->setAttribute ("deviceType", "JACK");
    state->setAttribute ("audioOutputDeviceName", "system");
    if (outputs != absent)
        state->setAttribute ("audioDeviceOutChans", outputs);
    if (inputs != absent)
        state->setAttribute ("audioDeviceInChans", inputs);
    return state;
}

// Reports a missing attribute as "(absent)", so a row can expect that the code under test did not
// add one.
juce::String attributeOf (const juce::XmlElement& state, const char* key)
{
    return state.hasAttribute (key) ? state.getStringAttribute (key) : juce::String ("(absent)");
}

juce::BigInteger bits (int value)
{
    return juce::BigInteger (value);
}

// One case for narrowOutputs: the stored output channel text and the text expected after narrowing
// to two outputs.
struct NarrowRow
{
    const char* name;
    const char* stored;
    const char* kept;
};

// Per these rows, any pattern with more than two outputs becomes the first two, two or fewer stay
// as they are, and a missing attribute is not created.
const NarrowRow narrowRows[] = {
    { "four_outputs_open_the_first_two", "1111", "11" },
    { "scattered_outputs_open_the_first_two", "1101", "11" },
    { "two_outputs_stay", "11", "11" },
    { "one_output_stays", "10", "10" },
    { "no_named_outputs_stay_unnamed", absent, "(absent)" },
};

class NarrowOutputs : public ::testing::TestWithParam<NarrowRow>
{
};

// settledOutputs and settledInputs are channel bit masks; for example, 0x3 means channels 0 and 1
// play, which the rows expect to be kept as "11".
struct SettledRow
{
    const char* name;
    const char* storedOutputs;
    const char* storedInputs;
    int settledOutputs;
    int settledInputs;
    const char* keptOutputs;
    const char* keptInputs;
};

// A settled mask of 0 leaves the stored text alone, and so does a missing attribute, even when
// channels play.
const SettledRow settledRows[] = {
    // The setup was written while JACK still reported one connection or none.
    { "one_reported_two_playing", "10", absent, 0x3, 0, "11", "(absent)" },
    { "none_reported_two_playing", "0", absent, 0x3, 0, "11", "(absent)" },
    { "inputs_too", "11", "0", 0x3, 0x1, "11", "1" },
    // Nothing open at quit (the server went away): the choice stays.
    { "nothing_open_keeps_the_choice", "11", "1", 0, 0, "11", "1" },
    // JUCE names no channels when the default ones are used.
    { "default_channels_stay_unnamed", absent, absent, 0x3, 0x1, "(absent)", "(absent)" },
};

class TakeSettledChannels : public ::testing::TestWithParam<SettledRow>
{
};
} // namespace

TEST_P (NarrowOutputs, OpensNoMoreOutputsThanThePlayerRenders)
{
    const auto& row = GetParam();
    auto state = stateWith (row.stored);
    storeddevicesetup::narrowOutputs (*state, 2);
    EXPECT_EQ (attributeOf (*state, "audioDeviceOutChans"), row.kept);
    EXPECT_EQ (state->getStringAttribute ("audioOutputDeviceName"), "system");
}

INSTANTIATE_TEST_SUITE_P (Rows, NarrowOutputs, ::testing::ValuesIn (narrowRows), testsupport::RowName());

TEST_P (TakeSettledChannels, KeepsTheChannelsThatPlay)
{
    const auto& row = GetParam();
    auto state = stateWith (row.storedOutputs, row.storedInputs);
    juce::AudioDeviceManager::AudioDeviceSetup settled;
    settled.outputChannels = bits (row.settledOutputs);
    settled.inputChannels = bits (row.settledInputs);

    storeddevicesetup::takeSettledChannels (*state, settled);

    EXPECT_EQ (attributeOf (*state, "audioDeviceOutChans"), row.keptOutputs);
    EXPECT_EQ (attributeOf (*state, "audioDeviceInChans"), row.keptInputs);
    // Checks that the other attributes of the state come through untouched.
    EXPECT_EQ (state->getStringAttribute ("deviceType"), "JACK");
}

INSTANTIATE_TEST_SUITE_P (Rows, TakeSettledChannels, ::testing::ValuesIn (settledRows), testsupport::RowName());
} // namespace stored_device_setup_test
