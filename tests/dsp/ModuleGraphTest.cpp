/*
 * Checks ModuleGraph. addModule numbers each module over the whole graph (moduleId) and within its
 * type (instanceInType), records it in modulesByType and instanceCounts, and creates it through
 * the graph's counter, so detune entries follow creation order. Types without a module or
 * identifier are refused and take no id and no counter entry. A graph built without a counter
 * makes its own.
 */
#include "framework/ModuleBase.h"
#include "framework/ModuleGraph.h"
#include "framework/ModuleIdentifier.h"

#include <gtest/gtest.h>

namespace module_graph_test
{
TEST (ModuleGraph, NumbersModulesOverTheGraphAndWithinEachType)
{
    ModuleCreationCounter counter;
    ModuleGraph graph (&counter);

    auto* first = graph.addModule (15);
    auto* oscillator = graph.addModule (18);
    auto* second = graph.addModule (15);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (oscillator, nullptr);
    ASSERT_NE (second, nullptr);

    EXPECT_EQ (first->moduleId, 0);
    EXPECT_EQ (oscillator->moduleId, 1);
    EXPECT_EQ (second->moduleId, 2);
    EXPECT_EQ (first->instanceInType, 0);
    EXPECT_EQ (oscillator->instanceInType, 0);
    EXPECT_EQ (second->instanceInType, 1);

    ASSERT_EQ (graph.modulesByType[15].size(), 2);
    ASSERT_EQ (graph.modulesByType[18].size(), 1);
    // addModule returns the identifier, and the module listed under its type points back to that
    // same identifier.
    EXPECT_EQ (graph.modulesByType[15][1]->moduleIdentifier, second);
    EXPECT_EQ (graph.instanceCounts[15], 2);
    EXPECT_EQ (graph.moduleCount, 3);

    // The graph's modules take consecutive detune entries from its counter.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (graph.getModule (i)->detuneSpread, DetuneSpreadTable[static_cast<size_t> (i)]) << i;
    EXPECT_EQ (counter.numCreated, 3);
}

// After the refused types, the next Mixer still gets moduleId 1, so a failed add uses up no id.
TEST (ModuleGraph, TypeWithoutModuleOrIdentifierAddsNothing)
{
    ModuleCreationCounter counter;
    ModuleGraph graph (&counter);
    graph.addModule (9);

    for (int type : { 41, 6, 10, 45, -1, 51 })
    {
        EXPECT_EQ (graph.addModule (type), nullptr) << type;
        EXPECT_EQ (graph.moduleCount, 1) << type;
        EXPECT_EQ (counter.numCreated, 1) << type;
    }
    EXPECT_EQ (graph.modulesByType[41].size(), 0);
    EXPECT_EQ (graph.addModule (9)->moduleId, 1);
}

TEST (ModuleGraph, GraphWithoutCounterUsesItsOwn)
{
    ModuleGraph graph;
    ASSERT_NE (graph.creationCounter, nullptr);
    graph.addModule (17);
    graph.addModule (17);
    EXPECT_EQ (graph.creationCounter->numCreated, 2);
    EXPECT_EQ (graph.getModule (1)->detuneSpread, DetuneSpreadTable[1]);
    // Past the last module, and for a negative index, lookups give null.
    EXPECT_EQ (graph.getModule (2), nullptr);
    EXPECT_EQ (graph.getIdentifier (-1), nullptr);
}
} // namespace module_graph_test
