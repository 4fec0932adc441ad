// The plug-ins loaded by a host that has no display (DISPLAY unset: a
// console host, a render server, a DAW started from a text console): they
// connect to no X server, not even the one a default name would reach, which
// may be another user's. The VST3 offers no editor then. Every connect() of
// the process is read back.

#include "tests/app/plugin/ConnectionRecorder.h"
#include "tests/app/plugin/PlainLv2Host.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

namespace
{
std::string xConnections()
{
    std::string found;
    for (const auto& address : connections::recorded())
        if (connections::isXServer (address))
            found += " " + address;
    return found;
}

class HeadlessHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ (std::getenv ("DISPLAY"), nullptr) << "these tests run without a display";
        connections::clear();
    }
};
} // namespace

// The seam sees what the X library does: a client asking for a display no
// server serves still tries to connect to it.
TEST_F (HeadlessHost, TheSeamSeesAnXClientConnect)
{
    auto* display = XOpenDisplay (":93");
    if (display != nullptr)
        XCloseDisplay (display);
    EXPECT_NE (xConnections(), "");
}

TEST_F (HeadlessHost, TheLv2ConnectsToNoXServer)
{
    plainlv2::Host host (ORVANE_LV2_BUNDLE, ORVANE_LV2_URI);
    ASSERT_TRUE (host.found());
    {
        plainlv2::Instance instance (host);
        ASSERT_TRUE (instance.isValid());
        for (int i = 0; i < 20; ++i)
            instance.run (256);
        const auto state = instance.save();
        ASSERT_FALSE (state.empty());
        EXPECT_TRUE (instance.restore (state));
        instance.run (256);
    }
    EXPECT_EQ (xConnections(), "");
}

TEST_F (HeadlessHost, TheVst3ConnectsToNoXServerAndOffersNoEditor)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, ORVANE_VST3_BUNDLE);
    ASSERT_EQ (types.size(), 1);
    {
        juce::String error;
        auto plugin = format.createInstanceFromDescription (*types[0], 48000.0, 256, error);
        ASSERT_NE (plugin, nullptr) << error;
        plugin->prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        for (int i = 0; i < 20; ++i)
        {
            plugin->processBlock (buffer, midi);
            midi.clear();
        }
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        plugin->setStateInformation (state.getData(), (int) state.getSize());
        // A fixed pump: what the plug-in's messages do meanwhile must not connect either.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        EXPECT_EQ (xConnections(), "");

        // An editor made now would have no display to go to.
        ASSERT_FALSE (plugin->hasEditor());
        EXPECT_EQ (plugin->createEditorIfNeeded(), nullptr);
        plugin->releaseResources();
    }
    EXPECT_EQ (xConnections(), "");
}
