#pragma once

// The tags the browser offers, in three columns of seven. The "style" tags
// are the library's reserved tags; "favorites" is also the star's tag.

#include <array>

namespace tagvocabulary
{
struct Column
{
    const char* title;
    std::array<const char*, 7> tags;
};

inline constexpr std::array<Column, 3> columns { {
    { "class", { "bass", "drums", "piano", "organ", "lead", "pad", "mixed" } },
    { "type", { "high", "low", "hard", "soft", "moving", "static", "wet" } },
    { "style", { "1970", "1980", "1990", "2000", "2010", "fx", "favorites" } },
} };

inline constexpr const char* fx = "fx";
inline constexpr const char* favorites = "favorites";
} // namespace tagvocabulary
