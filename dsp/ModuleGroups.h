#pragma once

#include "framework/ModuleBase.h"

#include <cstdint>

// Some modules spend their block in one long per-sample dependency chain (the
// ladders, the phaser's feedback loop): the processor waits on each step and
// most of its units stand idle. Such a module can render the same module of
// several note voices in one call, either as the vector lanes of one kernel
// (the ladders) or with their sample loops interleaved, so that the voices'
// chains overlap. Each module's output is the same as its own process() would
// give: the arithmetic per voice does not change, only the order in which the
// voices' instructions are issued.

// The most modules one group call renders.
inline constexpr int32_t moduleGroupSize = 8;

// Renders modules[0..count): modules of one type, all switched on, of
// different voices; count is 1..moduleGroupSize.
using ModuleGroupProcess = void (*) (ModuleBase* const* modules, int32_t count);

// Prepares the modules of one group call in order. A module with nothing to
// render is left out; one that cannot share the loop (`alone` says so, or its
// block length is not the first member's) renders by itself at once; every
// other one is handed to `member` with its prepared block. Returns the
// members' block length, -1 when there is none. A module type that uses it
// declares `friend struct ModuleGroupMembers;` for prepareBlock/renderBlock.
struct ModuleGroupMembers
{
    template <typename Module, typename Block, typename Alone, typename Member>
    static int32_t gather (ModuleBase* const* modules, int32_t count, Block* blocks, Alone&& alone, Member&& member)
    {
        int32_t n = -1;
        count = count < moduleGroupSize ? count : moduleGroupSize;
        for (int32_t k = 0; k < count; ++k)
        {
            auto* module = static_cast<Module*> (modules[k]);
            auto& block = blocks[k];
            if (! module->prepareBlock (block))
                continue;

            if (alone (*module) || (n >= 0 && block.n != n))
            {
                module->renderBlock (block);
                continue;
            }

            n = block.n;
            member (*module, block);
        }
        return n;
    }

    // The members of a group and their blocks, for types that have no module
    // that must render alone.
    template <typename Module, typename Block>
    struct List
    {
        Module* modules[moduleGroupSize];
        const Block* blocks[moduleGroupSize];
        int32_t size = 0;
        int32_t n = -1;
    };

    template <typename Module, typename Block>
    static void collect (ModuleBase* const* modules, int32_t count, Block* blocks, List<Module, Block>& list)
    {
        list.n = gather<Module> (
            modules, count, blocks, [] (const Module&) { return false; },
            [&list] (Module& module, const Block& block)
            {
                list.modules[list.size] = &module;
                list.blocks[list.size++] = &block;
            });
    }
};

// The group renderer of a module's type; null for a type without one (its
// voices process it one by one).
ModuleGroupProcess findModuleGroupProcess (const ModuleBase* module) noexcept;
