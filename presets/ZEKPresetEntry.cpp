/*
 * Builds preset records and keeps each record's controller mappings keyed by the pair of
 * controller and parameter. The range is not part of that key: adding a pair that is already
 * mapped is ignored, and removing takes out the first match of the pair.
 */
#include "presets/ZEKPresetEntry.h"

ZEKPresetEntry::ZEKPresetEntry() : version (kPresetFormatVersion)
{
}

ZEKPresetEntry::ZEKPresetEntry (const ZEKPresetEntry& other)
    : ccMappings (other.ccMappings),
      version (kPresetFormatVersion),
      bank (other.bank),
      name (other.name),
      uid (other.uid),
      tags (other.tags),
      midiBank (other.midiBank),
      midiProgram (other.midiProgram),
      modified (other.modified),
      note (other.note),
      author (other.author)
{
}

void ZEKPresetEntry::addCCMapping (int parameter, int controller, float min, float max)
{
    // This is a linear scan over all mappings. A second add of the same pair with a new min and
    // max leaves the first range in place.
    for (const auto& entry : ccMappings)
        if (entry.controller == controller && entry.parameter == parameter)
            return;

    CCMappingEntry entry;
    entry.min = min;
    entry.max = max;
    entry.parameter = parameter;
    entry.scope = 1;
    entry.controller = controller;
    ccMappings.add (entry);
}

bool ZEKPresetEntry::removeCCMapping (int parameter, int controller)
{
    for (int i = 0; i < ccMappings.size(); ++i)
    {
        const auto& entry = ccMappings.getReference (i);
        if (entry.controller == controller && entry.parameter == parameter)
        {
            // Returning straight after the removal keeps `i` from being used on the shifted array.
            // Only the first matching entry is removed.
            ccMappings.remove (i);
            return true;
        }
    }
    return false;
}
