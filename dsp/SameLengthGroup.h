#pragma once

#include "dsp/DspHelpers.h"
#include "dsp/ModuleGroups.h"

#include <cstdint>

// The members of a group call whose modules gather their own inputs into the
// lanes: in order, each module whose block has the length of the first member
// is handed to `take (module, lane, length)`, which fills lane `lane` or
// refuses the module (false); a module of another length renders alone at
// once. Returns the number of members; `n` is their block length, -1 when
// there is none.
template <typename Module, typename Take>
int32_t gatherSameLength (ModuleBase* const* modules, int32_t count, Module* (&members)[moduleGroupSize], int32_t& n,
                          Take&& take)
{
    count = count < moduleGroupSize ? count : moduleGroupSize;
    int32_t size = 0;
    n = -1;
    for (int32_t k = 0; k < count; ++k)
    {
        auto& m = *static_cast<Module*> (modules[k]);
        const int32_t length = renderLength (m.blockLength);
        if (n >= 0 && length != n)
        {
            static_cast<ModuleBase&> (m).process();   // a block of another length renders alone
            continue;
        }
        if (! take (m, size, length))
            continue;
        n = length;
        members[size++] = &m;
    }
    return size;
}
