#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The environment every GUI test program runs in, set up after JUCE's GUI
// has started (TestMain adds it through its after-start-up hook):
// - a per-process application root: XDG_DATA_HOME points into a fresh
//   temporary folder before anything asks ZEKFolders, so the processor's
//   settings, mapping file and wavetables never touch the real home;
// - the product look-and-feel installed as the default, removed and deleted
//   at the end (before JUCE shuts down).
namespace guitest
{
::testing::Environment* makeGuiEnvironment();

// The default look-and-feel the environment installed.
juce::LookAndFeel& installedLookAndFeel();

// $XDG_DATA_HOME of this process.
juce::File dataHome();

// Writes the factory wavetables into the application's wavetables folder,
// where the synthesizer reads them, the first time it is called in the
// process; later calls do nothing. The real-processor fixture calls it.
void ensureFactoryWavetables();
} // namespace guitest
