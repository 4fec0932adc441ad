#pragma once

#include "dsp/Modulators.h"

#include <cstdint>
#include <type_traits>
#include <utility>

// The note state a voice writes into its KeyboardFollow module. The voice also
// keeps the last values written, so that the state can be read back whatever
// the module keeps of it.
struct KeyboardFollowState
{
    int32_t noteNumber = 0;
    float velocity = 0.0f;
    float gate = 0.0f;
    float pitchWheelPosition = 0.0f;
};

namespace keyboardfollow
{
template <typename T, typename = void>
struct HasNoteFields : std::false_type
{
};

template <typename T>
struct HasNoteFields<T, std::void_t<decltype (std::declval<T&>().noteNumber),
                                    decltype (std::declval<T&>().velocity),
                                    decltype (std::declval<T&>().gate),
                                    decltype (std::declval<T&>().pitchWheelPosition)>> : std::true_type
{
};

// True when the module class carries the note fields the voice writes.
inline constexpr bool moduleHasNoteFields = HasNoteFields<KeyboardFollow>::value;

template <typename T>
void writeNote (T* module, const KeyboardFollowState& state) noexcept
{
    if constexpr (HasNoteFields<T>::value)
    {
        module->noteNumber = state.noteNumber;
        module->velocity = state.velocity;
        module->gate = state.gate;
    }
}

template <typename T>
void writeGate (T* module, float gate) noexcept
{
    if constexpr (HasNoteFields<T>::value)
        module->gate = gate;
}

template <typename T>
void writeWheel (T* module, float position) noexcept
{
    if constexpr (HasNoteFields<T>::value)
        module->pitchWheelPosition = position;
}

// The module's state when it keeps one, else the voice's record of it.
template <typename T>
KeyboardFollowState read (const T* module, const KeyboardFollowState& record) noexcept
{
    if constexpr (HasNoteFields<T>::value)
    {
        KeyboardFollowState state;
        state.noteNumber = static_cast<int32_t> (module->noteNumber);
        state.velocity = module->velocity;
        state.gate = module->gate;
        state.pitchWheelPosition = module->pitchWheelPosition;
        return state;
    }
    else
    {
        return record;
    }
}
} // namespace keyboardfollow
