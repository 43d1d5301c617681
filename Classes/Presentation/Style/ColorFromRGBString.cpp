/*
 * Parses a colour string in stages. It trims and upper-cases the text, removes every "RGB" when
 * the text starts with one, splits on a single separator, reads the leading number of each of the
 * first three pieces and divides each by 255. The stateless helpers in the anonymous namespace are
 * called in that order.
 */
#include "Classes/Presentation/Style/ColorFromRGBString.hpp"

#include "Kit/Foundation/FatalError.hpp"

#include <cctype>
#include <charconv>
#include <string>
#include <vector>

namespace {

bool isBlank(char c)
{
    // The cast to unsigned char keeps isspace defined for bytes above 127.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string trimmed(std::string_view text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

std::string removingAll(std::string text, std::string_view what)
{
    // After an erase the search resumes at the same index, because the following text has shifted
    // into it.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.erase(at, what.size());
    return text;
}

std::vector<std::string> nonEmptyPieces(const std::string& text)
{
    // The first of , . / | found anywhere in the text becomes the only separator, and a space
    // splits the text only when none of them is present; for "65/82/91" that is '/', giving three
    // pieces.
    char separator = ' ';
    for (char candidate : { ',', '.', '/', '|' }) {
        if (text.find(candidate) != std::string::npos) {
            separator = candidate;
            break;
        }
    }
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        // Adjacent separators give empty spans, which are dropped, so "65  82 91" still gives
        // three pieces.
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// The number the text begins with (sign, digits, fraction, exponent), or 0 when it begins with none.
double leadingNumber(const std::string& text)
{
    size_t at = 0;
    auto digitsFrom = [&](size_t from) {
        size_t end = from;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        return end;
    };
    bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    size_t numberStart = at;
    size_t end = digitsFrom(at);
    bool hasDigits = end > at;
    if (end < text.size() && text[end] == '.') {
        size_t fractionEnd = digitsFrom(end + 1);
        hasDigits = hasDigits || fractionEnd > end + 1;
        end = fractionEnd;
    }
    if (!hasDigits)
        return 0;
    if (end < text.size() && (text[end] == 'E' || text[end] == 'e')) {
        size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '-' || text[exponent] == '+'))
            ++exponent;
        size_t exponentEnd = digitsFrom(exponent);
        if (exponentEnd > exponent)
            end = exponentEnd;
    }
    double value = 0;
    // Parsing starts after the sign, which is applied by hand: "-12.5e1x" reads "12.5e1" as 125
    // and returns -125, and in "3e" the exponent without digits is left out, giving 3.
    std::from_chars(text.data() + numberStart, text.data() + end, value);
    return negative ? -value : value;
}

}

kit::Color colorFromRGBString(std::string_view text, std::optional<double> opacity)
{
    std::string cleaned = trimmed(text);
    for (char& c : cleaned)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (cleaned.starts_with("RGB"))
        cleaned = trimmed(removingAll(cleaned, "RGB"));
    auto pieces = nonEmptyPieces(cleaned);
    if (pieces.size() < 3)
        kit::fatalError("colorFromRGBString needs three numbers, got \"" + std::string(text) + "\"", "Duvik/ColorFromRGBString");
    double components[3];
    // Pieces past the third are ignored and values are not clamped: "65 82 91" gives 65/255,
    // 82/255 and 91/255, about 0.255, 0.322 and 0.357.
    for (size_t i = 0; i < 3; ++i)
        components[i] = leadingNumber(trimmed(pieces[i])) / 255;
    return kit::Color::rgb(components[0], components[1], components[2], opacity.value_or(1));
}
