#pragma once

#include <gtest/gtest.h>

namespace testsupport
{
// Environments that need JUCE's GUI started (a look-and-feel, windows).
// GoogleTest sets environments up in the order they were added, and TestMain
// adds its start-up environment in main, so these cannot be added by a static
// initialiser: a program registers a maker instead, and TestMain adds the
// environments right after its own, in the order of registration.
using EnvironmentMaker = ::testing::Environment* (*)();

// Returns true, so a namespace-scope constant can register.
bool registerEnvironmentAfterStartUp (EnvironmentMaker maker);

// TestMain: adds one environment per registered maker.
void addEnvironmentsAfterStartUp();
} // namespace testsupport
