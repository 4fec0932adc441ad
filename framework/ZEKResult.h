#pragma once

// Status results of framework operations: 0 is success, failures are negative.
namespace ZEKResult
{
enum : long
{
    ok = 0,
    nullListener = -10200,
    nullMessage = -10203,
    negativeParameterId = -10204,
    mappingRangeOutOfBounds = -10205,
    controllerOutOfRange = -10206,
    messageNotHandled = -10207,
    noMapping = -10208,
    oscPortUnavailable = -10211,
    invalidSendMode = -10214,
    oscServerStarted = -10215,
    parameterIndexOutOfRange = -10991,
    normalisedValueOutOfRange = -10992,
    programTypeOutOfRange = -10993
};
} // namespace ZEKResult
