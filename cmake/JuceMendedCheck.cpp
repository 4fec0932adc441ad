// Compiled into every library and program built against JUCE
// (cmake/OrvaneJuce.cmake): the target must see the patched JUCE headers
// (cmake/juce-patches), whose copies come first in JUCE's include
// directories. With JUCE's own headers its objects would define JUCE's
// inline functions otherwise than the patched JUCE it links, and the linker
// would keep whichever it met first.

#include <juce_core/juce_core.h>

#if ! defined (ORVANE_JUCE_UTF8_BYTES_KEPT)
 #error "JUCE's own headers instead of the patched ones (cmake/juce-patches): check this target's include directories"
#endif
