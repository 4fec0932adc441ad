// Which destinations count as this machine: where a value sent out could
// reach an OSC server of this process. The settings page refuses such an
// out address on the in port with the same test.

#include "app/OscClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>

namespace osc_local_address_test
{
namespace
{
in_addr addressOf (const char* text)
{
    in_addr a {};
    EXPECT_EQ (inet_pton (AF_INET, text, &a), 1) << text;
    return a;
}

TEST (OscLocalAddress, LoopbackWildcardAndOwnInterfacesAreLocal)
{
    struct Row { const char* address; bool local; };
    for (const auto& r : { Row { "127.0.0.1", true }, Row { "127.45.6.7", true }, Row { "0.0.0.0", true },
                           Row { "192.0.2.1", false }, Row { "198.51.100.200", false } })
        EXPECT_EQ (OscClient::isLocalAddress (addressOf (r.address)), r.local) << r.address;

    ifaddrs* interfaces = nullptr;
    ASSERT_EQ (getifaddrs (&interfaces), 0);
    for (auto* i = interfaces; i != nullptr; i = i->ifa_next)
    {
        if (i->ifa_addr != nullptr && i->ifa_addr->sa_family == AF_INET)
        {
            EXPECT_TRUE (OscClient::isLocalAddress (reinterpret_cast<const sockaddr_in*> (i->ifa_addr)->sin_addr));
        }
    }
    freeifaddrs (interfaces);

    in_addr resolved {};
    ASSERT_TRUE (OscClient::resolveWithSystem ("localhost", resolved));
    EXPECT_TRUE (OscClient::isLocalAddress (resolved));
}
} // namespace
} // namespace osc_local_address_test
