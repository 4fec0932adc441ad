/*
 * Keeps ParameterInfo records in a map keyed by index: add fills a record in, and getParameterInfo
 * returns a pointer to the stored record, or null for any index not added.
 */
#include "tests/support/gui/ParameterStoreDouble.h"

namespace guitest
{
ParameterInfo& ParameterStoreDouble::add (int index, const juce::String& identifier, const juce::String& displayName,
                                          const juce::String& unit, bool hostVisible)
{
    // The map's subscript creates a default record for a new index; adding the same index again
    // overwrites the fields set here.
    auto& info = infos[index];
    info.identifier = identifier;
    info.displayName = displayName;
    info.shortName = displayName;
    info.unitLabel = unit;
    info.hostVisible = hostVisible ? 1 : 0;
    return info;
}

ParameterInfo* ParameterStoreDouble::getParameterInfo (int32_t index)
{
    const auto it = infos.find (index);
    // The pointer is into the map itself, and map nodes do not move when other indices are added.
    return it != infos.end() ? &it->second : nullptr;
}
} // namespace guitest
