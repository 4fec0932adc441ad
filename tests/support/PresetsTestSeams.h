#pragma once

// The preset library's private hooks that tests use: each class declares the
// nested `TestSeam` and only the tests define it.

#include "presets/OrvanePresetManager.h"

#include <functional>
#include <utility>

struct OrvanePresetManager::TestSeam
{
    // `observer` is told each step of the applying bracket and of the sound it
    // applies, by name (see noteStep).
    static void watchSteps (OrvanePresetManager& manager, std::function<void (const char* step)> observer)
    {
        manager.stepObserver = std::move (observer);
    }
};
