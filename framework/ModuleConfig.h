#pragma once

#include "framework/DebugCheck.h"
#include "framework/ModuleKinds.h"

#include <juce_core/juce_core.h>

#include <cstdint>

class ModuleIdentifierBase;
struct WavetableEntry;

// The polymorphic root of all configurations.
class ConfigBase
{
public:
    virtual ~ConfigBase() = default;
};

// The parameter values of one module instance, plain and normalised, indexed
// by the parameters' index in module. Values are stored exactly as given:
// nothing is clamped or converted. Indexes are the caller's to keep within the
// kind's count (checked in debug builds only).
class ModuleConfig : public ConfigBase
{
public:
    // Does nothing in every kind.
    virtual void initialise() = 0;

    // Hands out the live normalised values and their count; a kind without
    // values gives (null, 0). Either out pointer may be null.
    virtual void getNormalisedValues (float** values, int32_t* count) = 0;
    virtual ModuleIdentifierBase* getIdentifier() const = 0;
    virtual float getNormalisedValue (int32_t i) const = 0;
    virtual float getValue (int32_t i) const = 0;
    virtual void setValue (int32_t i, float plain) = 0;
    virtual void setNormalisedValue (int32_t i, float normalised) = 0;
};

// What a kind holds beyond its values: only the wavetable oscillator has more,
// the list of the wavetables the engine loaded. The list's storage belongs to
// the configuration, the wavetables do not.
template <int32_t Type>
struct ModuleConfigExtras
{
};

template <>
struct ModuleConfigExtras<17>
{
    juce::Array<WavetableEntry*> wavetables;
};

// Relaxed atomic access to a float shared with the audio thread.
namespace moduleconfig
{
inline float loadRelaxed (const float& value) noexcept
{
    float result;
    __atomic_load (&value, &result, __ATOMIC_RELAXED);
    return result;
}

inline void storeRelaxed (float& value, float newValue) noexcept
{
    __atomic_store (&value, &newValue, __ATOMIC_RELAXED);
}
} // namespace moduleconfig

// The family of configuration kinds, alike but for the value count N.
template <int32_t Type, int32_t N>
class ModuleConfigKind : public ModuleConfig, public ModuleConfigExtras<Type>
{
public:
    static constexpr int32_t moduleType = Type;
    static constexpr int32_t numValues = N;

    explicit ModuleConfigKind (ModuleIdentifierBase* identifier = nullptr) noexcept
        : moduleIdentifier (identifier)
    {
    }

    void initialise() override {}

    void getNormalisedValues (float** values, int32_t* count) override
    {
        if (values != nullptr)
            *values = normalisedValues;
        if (count != nullptr)
            *count = N;
    }

    ModuleIdentifierBase* getIdentifier() const override { return moduleIdentifier; }

    // The render reads these while the message thread (or a host's state
    // restore on any thread) writes them: each value is a relaxed atomic.
    float getNormalisedValue (int32_t i) const override
    {
        ZEK_DEBUG_CHECK (i >= 0 && i < N);
        return moduleconfig::loadRelaxed (normalisedValues[i]);
    }

    float getValue (int32_t i) const override
    {
        ZEK_DEBUG_CHECK (i >= 0 && i < N);
        return moduleconfig::loadRelaxed (plainValues[i]);
    }

    void setValue (int32_t i, float plain) override
    {
        ZEK_DEBUG_CHECK (i >= 0 && i < N);
        moduleconfig::storeRelaxed (plainValues[i], plain);
    }

    void setNormalisedValue (int32_t i, float normalised) override
    {
        ZEK_DEBUG_CHECK (i >= 0 && i < N);
        moduleconfig::storeRelaxed (normalisedValues[i], normalised);
    }

    // Plain arrays, so getNormalisedValues can hand them out to the message
    // thread's readers; every access from the accessors is atomic (as
    // std::atomic_ref would make it).
    float plainValues[N] {};
    float normalisedValues[N] {};
    ModuleIdentifierBase* moduleIdentifier = nullptr;   // not owned
};

// Kinds without values answer 0 and ignore every write, whatever the index.
template <int32_t Type>
class ModuleConfigKind<Type, 0> : public ModuleConfig, public ModuleConfigExtras<Type>
{
public:
    static constexpr int32_t moduleType = Type;
    static constexpr int32_t numValues = 0;

    explicit ModuleConfigKind (ModuleIdentifierBase* identifier = nullptr) noexcept
        : moduleIdentifier (identifier)
    {
    }

    void initialise() override {}

    void getNormalisedValues (float** values, int32_t* count) override
    {
        if (values != nullptr)
            *values = nullptr;
        if (count != nullptr)
            *count = 0;
    }

    ModuleIdentifierBase* getIdentifier() const override { return moduleIdentifier; }
    float getNormalisedValue (int32_t) const override { return 0.0f; }
    float getValue (int32_t) const override { return 0.0f; }
    void setValue (int32_t, float) override {}
    void setNormalisedValue (int32_t, float) override {}

    ModuleIdentifierBase* moduleIdentifier = nullptr;   // not owned
};

#define ZEK_DECLARE_CONFIG_KIND(Name, type, numValues) \
    class Name##Config final : public ModuleConfigKind<type, numValues> \
    { \
    public: \
        using ModuleConfigKind<type, numValues>::ModuleConfigKind; \
    };

ZEK_MODULE_KINDS (ZEK_DECLARE_CONFIG_KIND)

#undef ZEK_DECLARE_CONFIG_KIND

// A new configuration of the kind for moduleType (values 0, the given
// identifier, not owned), owned by the caller; null for a type without a
// configuration class.
ModuleConfig* createModuleConfig (int32_t moduleType, ModuleIdentifierBase* identifier);

// The number of values of moduleType's configuration kind, or -1 for a type
// without one.
int32_t getModuleConfigValueCount (int32_t moduleType) noexcept;
