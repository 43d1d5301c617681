#include "Kit/Shell/HostScript.hpp"

#include <charconv>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

namespace kit {

namespace {

// What separates words, and what a line is trimmed of: one set for both, so that a line left
// with any text has a first word, and `rest` counts the words that `words` made.
constexpr const char* blanks = " \t\r\v\f";

std::string trimmed(const std::string& line)
{
    auto begin = line.find_first_not_of(blanks);
    if (begin == std::string::npos)
        return {};
    auto end = line.find_last_not_of(blanks);
    return line.substr(begin, end - begin + 1);
}

std::vector<std::string> words(const std::string& line)
{
    std::vector<std::string> result;
    for (auto begin = line.find_first_not_of(blanks); begin != std::string::npos; begin = line.find_first_not_of(blanks, begin)) {
        auto end = line.find_first_of(blanks, begin);
        result.push_back(line.substr(begin, end - begin));
        begin = end;
    }
    return result;
}

bool oneOf(const std::string& word, const std::set<std::string>& choices)
{
    return choices.contains(word);
}

// What a step's numbers may be. A day of waiting is already far more than any script means; a
// drag of a few screens' length reaches any point of any screen a profile may describe from any
// other; a pinch beyond a hundredth or a hundredfold is no hand's. Bounded so, the runner's
// arithmetic on them (a drag split into steps, a wait in slices) never overflows nor runs forever.
constexpr double longestWaitSeconds = 86400;
constexpr double longestDragPoints = 10000;
constexpr double smallestPinchScale = 0.01;
constexpr double largestPinchScale = 100;
constexpr double largestLibraryCount = 1e9;

bool within(const std::string& word, double minimum, double maximum)
{
    auto value = HostScript::number(word);
    return value && *value >= minimum && *value <= maximum;
}

}

// from_chars reads the C locale's numbers whatever the process's locale, where a stream would
// take "0,5" in a German one and refuse "0.5".
std::optional<double> HostScript::number(const std::string& word)
{
    std::string_view text = word;
    // A plus sign is allowed, as the stream allowed it, but not a second sign after it.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('+') || text.starts_with('-'))
            return std::nullopt;
    }
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string HostScript::rest(const Step& step, size_t count)
{
    size_t position = 0;
    for (size_t i = 0; i < count; ++i) {
        position = step.text.find_first_not_of(blanks, position);
        position = step.text.find_first_of(blanks, position);
        if (position == std::string::npos)
            return {};
    }
    auto begin = step.text.find_first_not_of(blanks, position);
    return begin == std::string::npos ? std::string() : step.text.substr(begin);
}

// What is wrong with a step, if anything.
std::optional<std::string> HostScript::check(const Step& step)
{
    const auto& w = step.words;
    const std::string& name = w[0];
    auto count = w.size() - 1;
    auto isOffset = [&](size_t i) { return within(w[i], -longestDragPoints, longestDragPoints); };
    if (name == "tap")
        return count >= 1 ? std::nullopt : std::optional<std::string>("tap takes a view identifier or a title");
    if (name == "drag")
        return count == 3 && isOffset(2) && isOffset(3) ? std::nullopt : std::optional<std::string>("drag takes a view identifier and two offsets from -10000 to 10000 points");
    if (name == "pinch")
        return (count == 1 || count == 2) && within(w[count], smallestPinchScale, largestPinchScale) ? std::nullopt : std::optional<std::string>("pinch takes an optional view identifier and a scale from 0.01 to 100");
    if (name == "answer")
        return count == 2 && oneOf(w[1], { "camera", "microphone", "photos", "notifications" }) && oneOf(w[2], { "allow", "deny", "limited" })
            ? std::nullopt
            : std::optional<std::string>("answer takes camera|microphone|photos|notifications and allow|deny|limited");
    if (name == "turn")
        return count == 1 && oneOf(w[1], { "portrait", "upsidedown", "left", "right", "faceup", "facedown" })
            ? std::nullopt
            : std::optional<std::string>("turn takes portrait|upsidedown|left|right|faceup|facedown");
    if (oneOf(name, { "background", "foreground", "interrupt", "resume", "library" }))
        return count == 0 ? std::nullopt : std::optional<std::string>(name + " takes nothing");
    if (name == "wait")
        return count == 1 && within(w[1], 0, longestWaitSeconds) ? std::nullopt : std::optional<std::string>("wait takes seconds from 0 to 86400");
    if (name == "screenshot")
        return count == 1 ? std::nullopt : std::optional<std::string>("screenshot takes a file");
    if (name == "dump")
        return count <= 1 ? std::nullopt : std::optional<std::string>("dump takes an optional file");
    if (name == "expect") {
        // The runner reads any `expect library …` as the library's count, so no other form may
        // pass with that word.
        if (count >= 1 && w[1] == "library")
            return count == 2 && within(w[2], 0, largestLibraryCount) && *number(w[2]) == std::floor(*number(w[2])) ? std::nullopt : std::optional<std::string>("expect library takes a count");
        if (count == 2 && oneOf(w[2], { "exists", "visible", "hidden" }))
            return std::nullopt;
        if (count >= 3 && w[2] == "text")
            return std::nullopt;
        return "expect takes <identifier> exists|visible|hidden, <identifier> text <text>, or library <count>";
    }
    return "unknown step " + name;
}

std::variant<HostScript, HostScript::Error> HostScript::parse(const std::string& text)
{
    HostScript script;
    std::istringstream stream(text);
    int lineNumber = 0;
    for (std::string line; std::getline(stream, line);) {
        ++lineNumber;
        Step step { lineNumber, trimmed(line), {} };
        if (step.text.empty() || step.text.starts_with('#'))
            continue;
        step.words = words(step.text);
        if (auto problem = check(step))
            return Error { "line " + std::to_string(lineNumber) + ": " + step.text + ": " + *problem };
        script.m_steps.push_back(std::move(step));
    }
    return script;
}

std::variant<HostScript, HostScript::Error> HostScript::load(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return Error { "cannot read the script " + path.string() };
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad())
        return Error { "cannot read the script " + path.string() };
    return parse(text.str());
}

}
