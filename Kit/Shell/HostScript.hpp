#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kit {

// The headless host's script: one step a line, words separated by spaces; blank lines and lines
// starting with '#' are skipped. Every line is checked when the script is read (a known step, the
// right number of words, numbers where numbers go), so that a typo fails before anything runs,
// naming its line.
//
//   tap <identifier>|<title…>           drag <identifier> <dx> <dy>
//   pinch [<identifier>] <scale>        answer camera|microphone|photos|notifications allow|deny|limited
//   turn portrait|upsidedown|left|right|faceup|facedown
//   background   foreground   interrupt   resume
//   wait <seconds>                      screenshot <file.png>
//   dump [<file>]                       library
//   expect <identifier> exists|visible|hidden
//   expect <identifier> text <text…>    expect library <count>
//
// `tap` names a view by its identifier or, failing that, by the text it shows (a label's, a
// navigation bar button's or an alert button's title, spaces kept as written: `tap Privacy
// Policy`), and the finger goes where that text is drawn. While the phone's Settings page is open
// (the application opened "app-settings:"), tap, expect, dump and screenshot act on the page:
// `tap Camera`, `tap Limited Access`, and `tap ‹ Duvik` to go back to the application. In the background a person sees the
// phone's home screen, and `tap` and `screenshot` see it too (`tap homeScreenIcon` brings the
// application back).
// Words are separated by any blanks (spaces, tabs, CR, vertical tab, form feed). After `expect`,
// `library` always means the photo library, never a view of that identifier. Numbers are written
// as in C whatever the locale (a point before the decimals, an optional exponent) and must be
// finite and within reach: a wait of at most a day (86400 s), drag offsets within ±10000 points,
// a pinch scale from 0.01 to 100, a library count a whole number; anything else refuses the script.
//
// A value; read on the main thread.
class HostScript {
public:
    struct Step {
        int line = 0;
        std::string text;              // the line as written, trimmed, to name a failing step
        std::vector<std::string> words; // words[0] is the step's name
    };
    struct Error {
        std::string message;
    };

    static std::variant<HostScript, Error> parse(const std::string& text);
    static std::variant<HostScript, Error> load(const std::filesystem::path& path);

    const std::vector<Step>& steps() const { return m_steps; }

    // The text after the first `count` words of a step's line (expect's text, with its spaces).
    static std::string rest(const Step& step, size_t count);
    // The word as a finite number, in any locale; none for anything else (inf and nan included).
    static std::optional<double> number(const std::string& word);

private:
    static std::optional<std::string> check(const Step& step);

    std::vector<Step> m_steps;
};

}
