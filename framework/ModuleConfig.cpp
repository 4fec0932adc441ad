#include "framework/ModuleConfig.h"

#include "framework/ModuleNames.h"
#include "framework/ModuleParameterNames.h"

// The kind list must agree with the registry: the type number with the type's
// name, the value count with the length of the type's parameter name list.
#define ZEK_CHECK_KIND(Name, type, numValues) \
    static_assert (ModuleType::Name == (type), #Name " type"); \
    static_assert (getModuleParameterCount (type) == (numValues), #Name " value count");

ZEK_MODULE_KINDS (ZEK_CHECK_KIND)

#undef ZEK_CHECK_KIND

ModuleConfig* createModuleConfig (int32_t moduleType, ModuleIdentifierBase* identifier)
{
    switch (moduleType)
    {
       #define ZEK_CREATE_CONFIG_KIND(Name, type, numValues) \
        case type: return new Name##Config (identifier);

        ZEK_MODULE_KINDS (ZEK_CREATE_CONFIG_KIND)

       #undef ZEK_CREATE_CONFIG_KIND

        default:
            return nullptr;
    }
}

int32_t getModuleConfigValueCount (int32_t moduleType) noexcept
{
    switch (moduleType)
    {
       #define ZEK_CONFIG_KIND_COUNT(Name, type, numValues) \
        case type: return numValues;

        ZEK_MODULE_KINDS (ZEK_CONFIG_KIND_COUNT)

       #undef ZEK_CONFIG_KIND_COUNT

        default:
            return -1;
    }
}
