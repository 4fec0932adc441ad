#include "engine/OrvaneSynthesizer.h"

#include <gtest/gtest.h>

TEST (EngineBuild, Builds)
{
    auto synth = std::make_unique<OrvaneSynthesizer>();
    synth->setWavetablesFolder (juce::File());
    EXPECT_EQ (synth->initialise(), 0);
}
