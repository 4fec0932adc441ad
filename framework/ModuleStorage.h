#pragma once

#include <cstddef>
#include <memory>

// The large buffers of a module (delay lines, rings): held only while the
// module is switched on. Modules are switched under the engine lock, which
// the render takes for every slice; so that the lock is never held while
// megabytes are allocated and zeroed or freed, the engine makes a module's
// buffers before it takes the lock, hands them over inside it, and frees the
// buffers it took back once it has let go.
class ModuleStorage
{
public:
    virtual ~ModuleStorage() = default;
};

// Implemented by the modules that hold such buffers, beside ModuleBase.
class SwitchedStorage
{
public:
    virtual ~SwitchedStorage() = default;

    // New zeroed buffers for this module. Allocates: never on the audio thread.
    virtual std::unique_ptr<ModuleStorage> makeStorage() const = 0;

    // Takes `storage` (from makeStorage of a module of the same type, or null
    // for none) in place of the buffers the module holds, which it returns.
    // Allocates and frees nothing. Switching the module on with buffers
    // handed over uses them; switched on without any, the module makes its
    // own (a module used outside the engine); switched off or without
    // buffers, it renders silence.
    virtual std::unique_ptr<ModuleStorage> exchangeStorage (std::unique_ptr<ModuleStorage> storage) noexcept = 0;

    // The bytes of the buffers the module holds now.
    virtual std::size_t getStorageBytes() const noexcept = 0;
};
