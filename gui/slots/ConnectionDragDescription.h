#pragma once

// The two descriptions a modulation drag carries: from a source dot (a new
// connection) or from a drop zone (an existing connection carried away).
namespace ConnectionDragDescription
{
inline constexpr const char* source = "Connection Source";
inline constexpr const char* target = "Connection Target";
} // namespace ConnectionDragDescription
