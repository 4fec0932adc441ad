#include "catalogue/OrvaneParameterInfo.h"
#include "framework/ModuleIdTable.h"
#include "framework/ModuleNames.h"
#include "framework/ModuleParameterNames.h"
#include "framework/ParameterLayout.h"
#include "tests/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
struct Address
{
    int programType;
    int moduleType;
    int instance;
    juce::String name;
};

// The symbolic addresses of every parameter, as a preset or mapping file holds them.
std::vector<Address> allAddresses()
{
    std::vector<Address> addresses;

    for (int i = 0; i < numParameters; ++i)
    {
        const ModuleParameter p = getModuleParameterOfIndex (i);
        const int type = getModuleTypeOfModuleId (p.moduleId);
        addresses.push_back ({ getProgramTypeOfModuleId (p.moduleId), type, getInstanceOfModuleId (p.moduleId),
                               getModuleParameterName (type, p.indexInModule) });
    }

    return addresses;
}

// Resolves every address per iteration; items = look-ups.
void resolveAllAddresses (benchmark::State& state)
{
    const std::vector<Address> addresses = allAddresses();

    auto resolveAll = [&addresses]
    {
        for (const auto& a : addresses)
            benchmark::DoNotOptimize (getGlobalParameterIndex (a.programType, a.moduleType, a.instance, a.name));
    };

    std::size_t allocations = 0;
    {
        testsupport::ScopedAllocationCount counter;
        resolveAll();
        allocations = counter.count();
    }

    for (auto _ : state)
        resolveAll();

    state.SetItemsProcessed (int64_t (state.iterations()) * int64_t (addresses.size()));
    state.counters["allocs/pass"] = double (allocations);
}
BENCHMARK (resolveAllAddresses);

// Fills a record per parameter each iteration, reusing them as the store would keep them; items = records.
void fillAllRecords (benchmark::State& state)
{
    const OrvaneParameterInfo table;
    std::vector<ParameterInfo> records (numParameters);

    auto fillAll = [&table, &records]
    {
        for (int i = 0; i < numParameters; ++i)
            benchmark::DoNotOptimize (table.getParameterInfo (i, &records[size_t (i)]));
    };

    // Every allocation here is one text field's assignment (empty texts need none).
    std::size_t allocations = 0;
    {
        testsupport::ScopedAllocationCount counter;
        fillAll();
        allocations = counter.count();
    }

    for (auto _ : state)
        fillAll();

    state.SetItemsProcessed (int64_t (state.iterations()) * numParameters);
    state.counters["allocs/pass"] = double (allocations);
}
BENCHMARK (fillAllRecords);
} // namespace

BENCHMARK_MAIN();
