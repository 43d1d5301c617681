#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kit::testing {

// A program run to its end as a person would run it from a shell, for tests of what it prints
// and how it exits. Standard error is read with standard output, so a line a library writes there
// counts too; no display, sound server or home leaks in from the machine, only what `environment`
// sets (NAME=VALUE).
struct ProgramRun {
    std::optional<int> status;
    std::vector<std::string> lines;

    static ProgramRun run(const std::vector<std::string>& command, const std::vector<std::string>& environment = {});

    bool printed(const std::string& text) const;
    std::string joined() const;
};

// The strings one a line, for a test's message.
std::string joinedLines(const std::vector<std::string>& lines);

}
