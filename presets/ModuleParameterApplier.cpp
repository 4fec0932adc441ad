#include "presets/ModuleParameterApplier.h"

#include "app/ZEKAudioProcessorInterface.h"
#include "framework/ModuleIdTable.h"
#include "framework/ModuleParameterNames.h"
#include "framework/ParameterLayout.h"
#include "framework/ParameterManagerBaseInterface.h"
#include "framework/RealNumberText.h"

#include <cmath>
#include <limits>

namespace presetvalues
{
double readReal (const juce::String& text, bool& isNumber)
{
    return readRealNumber (text, isNumber);
}

juce::int64 readInteger (const juce::String& text) noexcept
{
    // Leading white space is skipped, then at most one sign is read.
    auto p = text.getCharPointer().findEndOfWhitespace();
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    constexpr auto limit = std::numeric_limits<juce::int64>::max();
    juce::int64 value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        const int digit = (int) (*p - '0');
        // Adding a digit would overflow exactly when value > (max - digit) / 10. Once value
        // reaches max it stays there, so "99999999999999999999" reads as max, and with a minus as
        // -max.
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    return negative ? -value : value;
}
} // namespace presetvalues

ModuleApplyCounts applyPresetModuleToParameters (ZEKAudioProcessorInterface* processor,
                                                 const juce::String& programTypeName,
                                                 int moduleType, int instance,
                                                 const juce::XmlElement& moduleElement)
{
    ModuleApplyCounts counts;
    if (processor == nullptr)
        return counts;

    auto* store = processor->getParameterManager();
    const int programType = getProgramTypeFromName (programTypeName);
    const int moduleId = getModuleInstanceId (programType, moduleType, instance);
    // An unknown program type name or instance gives a negative id. Nothing is set and both counts
    // stay 0.
    if (store == nullptr || moduleId < 0)
        return counts;

    for (int p = 0; p < getModuleParameterCount (moduleType); ++p)
    {
        const int index = getParameterIndex (moduleId, p);
        // Parameters without an index are skipped and not counted in set.
        if (index < 0)
            continue;

        const juce::StringRef name (getModuleParameterNameText (moduleType, p));
        double value = 0.0;

        if (moduleElement.hasAttribute (name))
        {
            bool isNumber = false;
            value = presetvalues::readReal (moduleElement.getStringAttribute (name), isNumber);

            const double top = index == presetTempoParameter ? maximumPresetTempo : 1.0;
            // Text that is no number reads 0 but is still counted as clamped, and NaN is counted
            // too.
            if (! isNumber || std::isnan (value) || value < 0.0 || value > top)
                ++counts.clamped;

            // NaN becomes 0 before limiting. For example, "1.5" is counted and limited to 1, and a
            // tempo of "400" is limited to 320.
            value = std::isnan (value) ? 0.0 : limitStoredReal (value, 0.0, top);
        }
        else if (programType == ProgramType::Voice)
        {
            if (auto* info = store->getParameterInfo (index))
                value = info->defaultValue;
        }

        // Set counts every indexed parameter, whether its value came from an attribute, a default
        // or 0.
        store->setParameterNormalised (index, (float) value);
        ++counts.set;
    }

    return counts;
}
