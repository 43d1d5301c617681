/*
 * Tests kit::Sandbox. rootFromCommandLine chooses the sandbox root from a --home argument,
 * environment variables and, when given a Bundle, that bundle's Info.json. The folder accessors
 * create their directories under the root. ScopedEnvironment changes the process environment for
 * one case and puts it back when it is destroyed, so the cases do not leak into each other.
 */
#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Tests/Support/KitTest.hpp"

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace {

// Sets environment variables for one test and puts the old values back afterwards.
class ScopedEnvironment {
public:
    // Only the first value seen for each name is saved, so several sets in one scope still restore
    // the value from before the scope. A nullopt value unsets the variable.
    void set(const std::string& name, const std::optional<std::string>& value)
    {
        if (!m_saved.contains(name)) {
            const char* old = std::getenv(name.c_str());
            // An absent variable is saved as nullopt, so the destructor removes it instead of
            // setting it to an empty string.
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    ~ScopedEnvironment()
    {
        for (auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    // Maps each variable touched to its value before the first set, or nullopt if it was unset.
    std::map<std::string, std::optional<std::string>> m_saved;
};

using SandboxTest = kit::testing::KitTest;

TEST_F(SandboxTest, RootResolutionOrder)
{
    struct Case {
        const char* name;
        std::vector<const char*> arguments;
        std::optional<std::string> duvikHome, xdgDataHome, home;
        std::string expected;
    };
    // The order is --home (as a separate argument or with =), then DUVIK_HOME, then
    // XDG_DATA_HOME/duvik when that is absolute, then HOME/.local/share/duvik. A trailing --home
    // with no value falls through to DUVIK_HOME, and "relative" is skipped, giving
    // /home/u/.local/share/duvik. Variables set to empty strings are skipped like unset ones.
    const Case cases[] = {
        { "option", { "duvik", "--home", "/opt/a" }, "/env/home", "/xdg", "/home/u", "/opt/a" },
        { "option with equals", { "duvik", "--verbose", "--home=/opt/b" }, "/env/home", "/xdg", "/home/u", "/opt/b" },
        { "option without a value", { "duvik", "--home" }, "/env/home", "/xdg", "/home/u", "/env/home" },
        { "environment", { "duvik" }, "/env/home", "/xdg", "/home/u", "/env/home" },
        { "XDG data home", { "duvik" }, std::nullopt, "/xdg", "/home/u", "/xdg/duvik" },
        { "relative XDG data home is ignored", { "duvik" }, std::nullopt, "relative", "/home/u", "/home/u/.local/share/duvik" },
        { "empty variables are ignored", { "duvik" }, "", "", "/home/u", "/home/u/.local/share/duvik" },
        { "default", { "duvik" }, std::nullopt, std::nullopt, "/home/u", "/home/u/.local/share/duvik" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment environment;
        environment.set("DUVIK_HOME", c.duvikHome);
        environment.set("XDG_DATA_HOME", c.xdgDataHome);
        environment.set("HOME", c.home);
        // The vector supplies argc and argv, with argv[0] as "duvik".
        EXPECT_EQ(kit::Sandbox::rootFromCommandLine(static_cast<int>(c.arguments.size()), c.arguments.data()), c.expected);
    }
}

// Another application's bundle moves its sandbox by its own variable and keeps it under its own
// name; one that names no variable is moved only by --home.
TEST_F(SandboxTest, TheBundleNamesTheHomeVariableAndTheDefaultFolder)
{
    struct Case {
        const char* name;
        const char* info;
        std::optional<std::string> duvikHome, otherHome;
        std::string expected;
    };
    // When the bundle names OTHER_HOME, only that variable moves the root and DUVIK_HOME is
    // ignored; with it unset, the default is XDG_DATA_HOME plus the executable name, /xdg/other.
    // With no variable named, neither variable applies. An empty Info.json gives a folder named
    // FoundationTests.
    const Case cases[] = {
        { "its own variable", R"({"CFBundleExecutable": "other", "KitHomeEnvironmentVariable": "OTHER_HOME"})", "/env/duvik", "/env/other", "/env/other" },
        { "another's variable is ignored", R"({"CFBundleExecutable": "other", "KitHomeEnvironmentVariable": "OTHER_HOME"})", "/env/duvik", std::nullopt, "/xdg/other" },
        { "no variable", R"({"CFBundleExecutable": "other"})", "/env/duvik", "/env/other", "/xdg/other" },
        { "no executable", R"({})", std::nullopt, std::nullopt, "/xdg/FoundationTests" },
    };
    // Only a program name is passed, so no --home applies in any case.
    const char* arguments[] = { "other" };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes its own Info.json in a folder named after the case.
        auto folder = sandboxRoot() / "bundles" / c.name;
        ASSERT_TRUE(kit::FileManager::createDirectory(folder));
        ASSERT_TRUE(kit::FileManager::writeAtomically(folder / "Info.json", std::string_view(c.info)));
        kit::Bundle bundle(folder);
        ScopedEnvironment environment;
        environment.set("DUVIK_HOME", c.duvikHome);
        environment.set("OTHER_HOME", c.otherHome);
        // XDG_DATA_HOME is fixed so that every default root falls under /xdg.
        environment.set("XDG_DATA_HOME", "/xdg");
        EXPECT_EQ(kit::Sandbox::rootFromCommandLine(1, arguments, bundle), c.expected);
    }
}

TEST_F(SandboxTest, FoldersAreCreatedOnDemandUnderTheRoot)
{
    // The fixture has already set the sandbox root to sandboxRoot().
    EXPECT_EQ(kit::Sandbox::root(), sandboxRoot());
    struct Case {
        std::filesystem::path path;
        const char* relative;
    };
    // The accessors run while the array is built, so each folder should already exist when the
    // loop checks it.
    const Case cases[] = {
        { kit::Sandbox::temporaryDirectory(), "tmp" },
        { kit::Sandbox::documentsDirectory(), "Documents" },
        { kit::Sandbox::preferencesDirectory(), "Library/Preferences" },
        { kit::Sandbox::directory("Photos"), "Photos" },
        { kit::Sandbox::directory("Device"), "Device" },
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.path, sandboxRoot() / c.relative);
        EXPECT_TRUE(kit::FileManager::isDirectory(c.path)) << c.path;
    }
    // Creating the folders prints nothing to the console.
    EXPECT_TRUE(consoleLines().empty());
}

TEST_F(SandboxTest, AFolderThatCannotBeCreatedPrintsOneLine)
{
    // A plain file named Photos is in the way, so Photos/Originals cannot be created.
    ASSERT_TRUE(kit::FileManager::writeAtomically(sandboxRoot() / "Photos", std::string_view("a file in the way")));
    // The path comes back even though creation failed; the failure shows up only as one console
    // line.
    auto path = kit::Sandbox::directory("Photos/Originals");
    EXPECT_FALSE(kit::FileManager::isDirectory(path));
    ASSERT_EQ(consoleLines().size(), 1u);
    EXPECT_TRUE(consoleLines()[0].starts_with("Unable to create folder ")) << consoleLines()[0];
}

}
