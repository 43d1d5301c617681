#pragma once

#include "Kit/Shell/ApplicationMain.hpp"
#include "Tests/Shell/TestApplicationDelegate.hpp"
#include "Tests/Support/KitTest.hpp"

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace kit::testing {

// Runs the host's application main in the test's sandbox with the test application, on the test's
// manual clock (the host's `wait` advances it).
class ShellTest : public KitTest {
protected:
    int runHost(std::vector<std::string> arguments) { return runHostWith(std::move(arguments), {}); }

    // The same, with `afterLaunch` run at the end of the application's launch.
    int runHostWith(std::vector<std::string> arguments, std::function<void()> afterLaunch)
    {
        arguments.insert(arguments.begin(), "duvik");
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        return applicationMain(int(arguments.size()), argv.data(), [this, &afterLaunch] {
            delegate = std::make_shared<TestApplicationDelegate>();
            delegate->afterLaunch = afterLaunch;
            return delegate;
        });
    }

    // Runs a script headless; the script's text is written into the sandbox first.
    int runScript(const std::string& text, std::vector<std::string> extra = {})
    {
        auto path = sandboxRoot() / "steps.txt";
        std::ofstream(path) << text;
        std::vector<std::string> arguments { "--headless", "--home", sandboxRoot().string(), "--script", path.string() };
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return runHost(arguments);
    }

    bool printed(const std::string& line) const
    {
        auto lines = consoleLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    bool printedContaining(const std::string& part) const
    {
        auto lines = consoleLines();
        return std::any_of(lines.begin(), lines.end(), [&](auto& line) { return line.find(part) != std::string::npos; });
    }

    std::shared_ptr<TestApplicationDelegate> delegate;
};

}
