#pragma once

// The per-module-type data from which the 650 rows of the parameter table are
// generated. Each module type with parameters has one definition per index in
// module, in the order of its parameter name list (the name itself comes from
// that list), and one record of the texts that frame its identifiers and short
// names. Rows differ between instances of a type only in the instance number,
// the module id and the row position, which come from the parameter layout.

// One parameter of a module type, the same for every instance.
struct ParameterDefinition
{
    const char* label;          // end of the short name, after instance and separator
    const char* displayName;
    const char* unitLabel;
    int curve;                  // ParameterCurve code
    float minimum;
    float maximum;
    float defaultValue;         // normalised
    int numSteps;               // 1 for continuous
};

// How the rows of one module type are named, with its definitions.
struct ModuleRowFormat
{
    const char* identifierPrefix;   // identifier = prefix + instance + "/" + parameter name
    const char* shortNameHead;      // short name = head + instance + separator + label
    const char* separator;          // " " or "" (master effects)
    const ParameterDefinition* parameters;
    int numParameters;              // 0 for types without parameters
};

// The format of a module type; a format without parameters for types that have
// none and for values outside 0..50.
const ModuleRowFormat& getModuleRowFormat (int moduleType) noexcept;
