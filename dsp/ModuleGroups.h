#pragma once

#include "framework/ModuleBase.h"

#include <cstdint>

// Some modules spend their block in one long per-sample dependency chain (the
// ladders, the phaser's feedback loop): the processor waits on each step and
// most of its units stand idle. Such a module can render the same module of
// several note voices in one call, their sample loops interleaved, so that the
// voices' chains overlap. Each module's output is the same as its own
// process() would give: the arithmetic per voice does not change, only the
// order in which the voices' instructions are issued.

// The most modules one group call renders.
inline constexpr int32_t moduleGroupSize = 4;

// Renders modules[0..count): modules of one type, all switched on, of
// different voices; count is 1..moduleGroupSize.
using ModuleGroupProcess = void (*) (ModuleBase* const* modules, int32_t count);

// The group renderer of a module's type; null for a type without one (its
// voices process it one by one).
ModuleGroupProcess findModuleGroupProcess (const ModuleBase* module) noexcept;
