/*
 * Tests kit::UUID. Default construction gives a random version-4 UUID whose uuidString is
 * uppercase hex in 8-4-4-4-12 groups. fromString accepts that form in either case and rejects any
 * other shape.
 */
#include "Kit/Foundation/UUID.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

TEST(UUID, RandomVersion4InUpperCaseCanonicalForm)
{
    // The third group starts with the version digit 4, and the fourth starts with 8, 9, A or B for
    // the variant.
    std::regex canonical("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        auto text = kit::UUID().uuidString();
        EXPECT_TRUE(std::regex_match(text, canonical)) << text;
        seen.insert(text);
    }
    // All 1000 random values are distinct.
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(UUID, ParsesItsOwnTextInEitherCaseAndRefusesOtherText)
{
    kit::UUID uuid;
    EXPECT_EQ(kit::UUID::fromString(uuid.uuidString()), uuid);
    auto parsed = kit::UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

    // Refused: empty text, no hyphens, one digit short, one digit extra, a non-hex G, an
    // underscore separator, and a hyphen out of place.
    for (const char* bad : { "", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5", "E621E1F8-C36C-495A-93FC-0C247A3E6E5FF",
             "G621E1F8-C36C-495A-93FC-0C247A3E6E5F", "E621E1F8-C36C-495A-93FC_0C247A3E6E5F", "E621E1F-8C36C-495A-93FC-0C247A3E6E5F" })
        EXPECT_FALSE(kit::UUID::fromString(bad)) << bad;
}

}
