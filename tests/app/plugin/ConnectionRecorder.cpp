/*
 * Records the address of every connect() call in the process as text, then hands the call on to
 * the next connect() the dynamic linker finds. The record is one process-wide list behind one
 * mutex, both function-local statics, so they exist on first use even if connect() is called
 * before this file's other statics are set up. recorded() copies the list and clear() empties it;
 * isXServer judges a recorded entry by its text alone.
 */
#include "tests/app/plugin/ConnectionRecorder.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace connections
{
namespace
{
std::mutex& lock()
{
    static std::mutex m;
    return m;
}

std::vector<std::string>& addresses()
{
    static std::vector<std::string> list;
    return list;
}

// The length limits how much of a Unix socket's path is read, since the name need not end in a
// NUL; unknown families give their number, and a null address gives "(none)".
std::string describe (const sockaddr* address, socklen_t length)
{
    if (address == nullptr)
        return "(none)";
    if (address->sa_family == AF_UNIX)
    {
        const auto* local = reinterpret_cast<const sockaddr_un*> (address);
        // The bytes of sun_path that the given length covers: a length no longer than the header
        // gives 0, which becomes "(unnamed)".
        const auto size = length > offsetof (sockaddr_un, sun_path) ? (std::size_t) length - offsetof (sockaddr_un, sun_path) : 0;
        if (size == 0)
            return "(unnamed)";
        // A leading NUL marks an abstract name. The rest of the covered bytes are kept as they
        // are, embedded NULs included, after "@".
        if (local->sun_path[0] == 0)
            return "@" + std::string (local->sun_path + 1, size - 1);
        // A path name stops at its first NUL, or at the covered length if it has none.
        return std::string (local->sun_path, strnlen (local->sun_path, size));
    }
    // INET6_ADDRSTRLEN fits the longest IPv6 text and so any IPv4 text too.
    char text[INET6_ADDRSTRLEN] {};
    if (address->sa_family == AF_INET)
    {
        const auto* ip = reinterpret_cast<const sockaddr_in*> (address);
        inet_ntop (AF_INET, &ip->sin_addr, text, sizeof (text));
        return std::string (text) + ":" + std::to_string (ntohs (ip->sin_port));
    }
    if (address->sa_family == AF_INET6)
    {
        const auto* ip = reinterpret_cast<const sockaddr_in6*> (address);
        inet_ntop (AF_INET6, &ip->sin6_addr, text, sizeof (text));
        return "[" + std::string (text) + "]:" + std::to_string (ntohs (ip->sin6_port));
    }
    return "(family " + std::to_string (address->sa_family) + ")";
}
} // namespace

std::vector<std::string> recorded()
{
    const std::lock_guard<std::mutex> held (lock());
    // Returns a copy taken under the lock, so the caller reads it without holding the lock while
    // connect() may be adding entries.
    return addresses();
}

void clear()
{
    const std::lock_guard<std::mutex> held (lock());
    addresses().clear();
}

bool isXServer (const std::string& address)
{
    // Matches the X socket path anywhere in the text, so an abstract "@/tmp/.X11-unix/X0" counts
    // as well as the path one.
    if (address.find ("/.X11-unix/X") != std::string::npos)
        return true;
    const auto colon = address.rfind (':');
    // Text starting with "/" or "@" is a socket name, not host:port. Otherwise the port follows
    // the last colon, which also holds for "[::1]:6001" (port 6001, so true).
    if (colon == std::string::npos || address[0] == '/' || address[0] == '@')
        return false;
    const auto port = std::atoi (address.c_str() + colon + 1);
    return port >= 6000 && port <= 6063;
}
} // namespace connections

extern "C" int connect (int fd, const sockaddr* address, socklen_t length)
{
    {
        // The lock is released before the real call, so a slow connect() never holds up other
        // threads' recording.
        const std::lock_guard<std::mutex> held (connections::lock());
        connections::addresses().push_back (connections::describe (address, length));
    }
    using Connect = int (*) (int, const sockaddr*, socklen_t);
    // RTLD_NEXT finds the next definition after this one, normally the C library's. It is looked
    // up once; the static's initialisation is thread-safe.
    static const auto next = reinterpret_cast<Connect> (dlsym (RTLD_NEXT, "connect"));
    return next (fd, address, length);
}
