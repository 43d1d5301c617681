#include "Kit/Shell/HostScript.hpp"

#include <gtest/gtest.h>

#include <locale>
#include <string>
#include <utility>
#include <variant>
#include <vector>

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

// A number out of reach would hang the run (`wait 1e300` never ends) or overflow the runner's
// arithmetic (`drag … 1e308` split into steps is infinite), so it is refused at load like any
// malformed step, with its line; the bounds themselves are accepted.
TEST(HostScriptTest, NumbersOutOfReachAreRefusedWithTheirLine)
{
    const std::string wait = "wait takes seconds from 0 to 86400";
    const std::string drag = "drag takes a view identifier and two offsets from -10000 to 10000 points";
    const std::string pinch = "pinch takes an optional view identifier and a scale from 0.01 to 100";
    const std::string count = "expect library takes a count";
    const std::vector<std::pair<std::string, std::string>> refused {
        { "wait 86400.5", wait }, { "wait 1e300", wait }, { "wait inf", wait }, { "wait nan", wait },
        { "wait -0.5", wait }, { "wait 1,5", wait }, { "wait ++1", wait }, { "wait +-1", wait }, { "wait 0x10", wait },
        { "drag pipView 1e308 0", drag }, { "drag pipView 0 -10000.5", drag }, { "drag pipView -inf 0", drag }, { "drag pipView 0 NaN", drag },
        { "pinch 0", pinch }, { "pinch 0.009", pinch }, { "pinch 100.5", pinch }, { "pinch pipView infinity", pinch }, { "pinch 1e-300", pinch },
        { "expect library 1.5", count }, { "expect library 1e308", count }, { "expect library -1", count },
    };
    for (auto& [line, problem] : refused) {
        auto result = HostScript::parse("tap recordButton\n" + line + "\n");
        auto* error = std::get_if<HostScript::Error>(&result);
        ASSERT_TRUE(error) << line;
        EXPECT_EQ(error->message, "line 2: " + line + ": " + problem);
    }
    auto script = parsed("wait 86400\nwait +0.5\ndrag pipView -10000 1e4\npinch 0.01\npinch pipView 100\nexpect library 0\n");
    EXPECT_EQ(script.steps().size(), 6u);
    EXPECT_EQ(HostScript::number("+0.5"), 0.5);
    EXPECT_EQ(HostScript::number("-2.5e-1"), -0.25);
}

namespace {

// A locale that writes decimals with a comma, as many do.
struct CommaDecimals : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

}

// Scripts are shared between machines, so "0.5" must read as a half whatever the process's locale.
TEST(HostScriptTest, NumbersReadTheSameInAnyLocale)
{
    auto previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    auto script = HostScript::parse("wait 0.5\ndrag pipView 12.5 -0.25\n");
    auto half = HostScript::number("0.5");
    auto comma = HostScript::number("0,5");
    std::locale::global(previous);
    EXPECT_TRUE(std::holds_alternative<HostScript>(script));
    EXPECT_EQ(half, 0.5);
    EXPECT_EQ(comma, std::nullopt);
}
