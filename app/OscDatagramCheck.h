#pragma once

#include <cstddef>

// The layout check every incoming datagram passes before liblo decodes it:
// liblo 0.31 reads past the end of some malformed packets (a bundle whose
// last element is empty, a blob with fewer than 4 bytes left), so what it
// gets is known to be well formed OSC 1.0.
namespace OSC
{
// Nesting of bundles accepted: a message in a bundle in a bundle is depth 2.
constexpr int maxBundleDepth = 8;

// True when `data` holds one OSC 1.0 packet laid out exactly: a size that is
// a multiple of 4; a message is an address string, a type tag string
// starting with ',' and the arguments its tags name (i f c r m: 4 bytes;
// h t d: 8; s S: a string; b: a size and that many bytes; T F N I [ ]:
// none), ending exactly at the end; every string is terminated inside the
// packet and padded with zeros to 4 bytes; a bundle is "#bundle", a time tag
// and elements, each a size of at least 4, a multiple of 4, that fits, and a
// message or bundle of that size, nested at most maxBundleDepth deep. Safe
// for any bytes; pure, so it can be fuzzed on its own.
bool isWellFormedDatagram (const void* data, std::size_t size) noexcept;
} // namespace OSC
