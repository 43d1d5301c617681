#include "Kit/Shell/HostScript.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

using namespace kit;

namespace {

HostScript parsed(const std::string& text)
{
    auto result = HostScript::parse(text);
    if (auto* error = std::get_if<HostScript::Error>(&result))
        ADD_FAILURE() << error->message;
    auto* script = std::get_if<HostScript>(&result);
    return script ? *script : HostScript();
}

}

// Found by fuzzing: a line of nothing but a form feed or a vertical tab was kept as a step with no
// words, and checking it read the first word of an empty list. Every blank a word ends at is a blank
// a line is trimmed of, so such a line is as empty as any other.
TEST(HostScriptTest, LineOfFormFeedsOrVerticalTabsIsBlank)
{
    const std::vector<std::pair<std::string, size_t>> cases {
        { "\f\n", 0 },
        { "\v\n", 0 },
        { " \t\r\v\f\r\n", 0 },
        { "\f\ntap continueButton\n\v", 1 },
    };
    for (auto& [text, count] : cases) {
        auto script = parsed(text);
        ASSERT_EQ(script.steps().size(), count) << ::testing::PrintToString(text);
        for (auto& step : script.steps())
            EXPECT_EQ(step.words, (std::vector<std::string> { "tap", "continueButton" }));
    }
}

// Found by fuzzing too: `expect … text` compared the label with what followed the third word
// counted at spaces and tabs only, while the step's words were split at any blank, so a vertical
// tab or form feed between the first words made it compare with the wrong text.
TEST(HostScriptTest, ExpectTextIsWhatFollowsTheThirdWordWhateverBlanksSeparateThem)
{
    const std::vector<std::pair<std::string, std::string>> cases {
        { "expect titleLabel text Two  cameras, at once", "Two  cameras, at once" },
        { "expect\vtitleLabel text Hello", "Hello" },
        { "expect titleLabel\ftext\tHello world", "Hello world" },
        { "\texpect\v\ftitleLabel\r text \vHello\v world \f", "Hello\v world" },
    };
    for (auto& [line, text] : cases) {
        auto script = parsed(line + "\n");
        ASSERT_EQ(script.steps().size(), 1u) << ::testing::PrintToString(line);
        EXPECT_EQ(HostScript::rest(script.steps()[0], 3), text) << ::testing::PrintToString(line);
    }
}

// Found by fuzzing: `expect library visible` passed as a view's expectation, but the runner reads
// every `expect library …` as the library's count and took a number that was not there.
TEST(HostScriptTest, ExpectLibraryTakesOnlyACount)
{
    for (const std::string line : { "expect library visible", "expect library exists", "expect library text 2", "expect library", "expect library two" }) {
        auto result = HostScript::parse("wait 0\n" + line + "\n");
        auto* error = std::get_if<HostScript::Error>(&result);
        ASSERT_TRUE(error) << line;
        EXPECT_EQ(error->message, "line 2: " + line + ": expect library takes a count");
    }
    EXPECT_EQ(parsed("expect library 2\n").steps().size(), 1u);
}
