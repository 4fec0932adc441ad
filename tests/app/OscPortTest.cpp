/*
 * Pins OSC::parsePortText, which returns the port number for plain decimal text from 1 to 65535
 * and 0 for anything else. Surrounding whitespace and leading zeros are accepted. Signs, hex,
 * decimal points, inner spaces, trailing letters, zero and overflow all give 0.
 */
#include "app/OscPort.h"

#include <gtest/gtest.h>

namespace osc_port_test
{
namespace
{
TEST (OscPortText, OnlyDecimalPortsOneTo65535)
{
    const struct
    {
        const char* text;
        int port;
    } cases[] = {
        { "5123", 5123 }, { "1", 1 }, { "65535", 65535 }, { "05123", 5123 }, { "0000000000005123", 5123 },
        { " 5123", 5123 }, { "5123 ", 5123 }, { "\t5123\n", 5123 },
        { "0", 0 }, { "00000", 0 }, { "65536", 0 }, { "70000", 0 }, { "99999999999999999999", 0 },
        { "", 0 }, { "   ", 0 }, { "echo", 0 }, { "/some/socket", 0 }, { "5123abc", 0 }, { "51 23", 0 },
        { "+5123", 0 }, { "-5123", 0 }, { "0x14", 0 }, { "5123.0", 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (OSC::parsePortText (juce::String (c.text)), c.port) << "\"" << c.text << "\"";

    // Non-ASCII digits (Arabic-Indic five) are not decimal ports either.
    EXPECT_EQ (OSC::parsePortText (juce::String (juce::CharPointer_UTF8 ("\xd9\xa5"))), 0);
}
} // namespace
} // namespace osc_port_test
