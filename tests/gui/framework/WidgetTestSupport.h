#pragma once

// What the widget tests share: the recording editor with a store of
// parameter records, and a window to put a control in.

#include "tests/support/MessageManagerFixture.h"
#include "tests/support/gui/DesktopHost.h"
#include "tests/support/gui/ImageProbes.h"
#include "tests/support/gui/InputDriver.h"
#include "tests/support/gui/ParameterStoreDouble.h"
#include "tests/support/gui/RecordingEditorInterface.h"

#include <gtest/gtest.h>

#include <memory>

namespace widgettest
{
// Parameter 12 is a learnable knob parameter in seconds, 600 a record that
// is not host-visible, 5 a second learnable one; 999 is not in the store.
constexpr int knobIndex = 12;
constexpr int hiddenIndex = 600;
constexpr int otherIndex = 5;
constexpr int missingIndex = 999;

class WidgetFixture : public ::testing::Test
{
protected:
    WidgetFixture()
    {
        store.add (knobIndex, "KeyboardFollow1/Glide1_Time", "Glide Time", "s");
        store.add (hiddenIndex, "Synthesizer1/Hidden", "Hidden", "", false);
        store.add (otherIndex, "Osc1/Switch", "Switch");
        editor.parameterManager = &store;
    }

    // Shows the control in a window of its own size at the fixed screen place.
    void show (juce::Component& c)
    {
        host = std::make_unique<guitest::DesktopHost> (c);
    }

    guitest::ParameterStoreDouble store;
    guitest::RecordingEditorInterface editor;
    guitest::InputDriver mouse;
    std::unique_ptr<guitest::DesktopHost> host;
};
} // namespace widgettest
