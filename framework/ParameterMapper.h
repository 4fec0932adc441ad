#pragma once

// An inert mapper: one is a member of every ParameterBase and of the
// parameter manager, and the audio processor owns one. Nothing calls it.
class ParameterMapperInterface
{
public:
    virtual ~ParameterMapperInterface() = default;
};

class ParameterMapper : public ParameterMapperInterface
{
};
