#pragma once

#include "framework/ModuleStorage.h"

#include <algorithm>
#include <cstddef>
#include <memory>

// A module's large buffer of `Count` values, held only while the module is
// switched on (framework/ModuleStorage.h). A buffer made here is zeroed; one
// nothing was written into since is not zeroed again.
template <typename T, std::size_t Count>
class SwitchedBuffer
{
public:
    static constexpr std::size_t bytes = Count * sizeof (T);

    // A new zeroed buffer. Allocates.
    static std::unique_ptr<ModuleStorage> make() { return std::make_unique<Storage>(); }

    // Takes `incoming` (from make(), or null) and returns the buffer held
    // before. Storage of another kind is handed back untouched. No allocation.
    std::unique_ptr<ModuleStorage> exchange (std::unique_ptr<ModuleStorage> incoming) noexcept
    {
        if (incoming != nullptr && dynamic_cast<Storage*> (incoming.get()) == nullptr)
            return incoming;

        std::unique_ptr<ModuleStorage> previous = std::move (storage);
        storage.reset (static_cast<Storage*> (incoming.release()));
        written = false;
        return previous;
    }

    // A buffer of its own when none was handed over (a module switched on
    // outside the engine). Allocates only then.
    void ensure()
    {
        if (storage == nullptr)
        {
            storage = std::make_unique<Storage>();
            written = false;
        }
    }

    T* data() const noexcept { return storage != nullptr ? storage->values.get() : nullptr; }
    bool isHeld() const noexcept { return storage != nullptr; }
    std::size_t heldBytes() const noexcept { return storage != nullptr ? bytes : 0; }

    // Zeroes the buffer, unless nothing was written since it last was.
    void clear() noexcept
    {
        if (storage != nullptr && written)
            std::fill (storage->values.get(), storage->values.get() + Count, T {});
        written = false;
    }

    // Called by whatever writes into the buffer.
    void markWritten() noexcept { written = true; }

private:
    struct Storage final : ModuleStorage
    {
        std::unique_ptr<T[]> values { new T[Count]() };
    };

    std::unique_ptr<Storage> storage;
    bool written = false;
};
