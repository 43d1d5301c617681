/*
 * Tests kit::UserDefaults. standard() keeps its store as a JSON file in the sandbox's
 * Library/Preferences, named after the bundle identifier, and follows the sandbox root. Typed
 * getters return defaults for absent keys and convert between types. Each set is written to the
 * file at once. A file that is not a JSON object, does not parse, or nests too deep is moved aside
 * unchanged with one console line, and the store starts empty. Setters on several queues at once
 * lose nothing, and saves are one compact line.
 */
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/Foundation/UserDefaults.hpp"
#include "Tests/Support/KitTest.hpp"

#include <nlohmann/json.hpp>

namespace {

using UserDefaultsTest = kit::testing::KitTest;

TEST_F(UserDefaultsTest, AbsentKeysReadAsDefaultsAndValuesRoundTrip)
{
    auto& defaults = kit::UserDefaults::standard();
    // Absent keys read as false, 0, 0.0 and nullopt.
    EXPECT_FALSE(defaults.boolForKey("arePermissionsAccepted"));
    EXPECT_EQ(defaults.integerForKey("missing"), 0);
    EXPECT_EQ(defaults.doubleForKey("missing"), 0.0);
    EXPECT_EQ(defaults.stringForKey("missing"), std::nullopt);

    defaults.setBool("arePermissionsAccepted", true);
    defaults.setInteger("launches", 3);
    defaults.setDouble("zoom", 1.5);
    defaults.setString("name", "Duvik");
    EXPECT_TRUE(defaults.boolForKey("arePermissionsAccepted"));
    EXPECT_EQ(defaults.integerForKey("launches"), 3);
    EXPECT_EQ(defaults.doubleForKey("zoom"), 1.5);
    EXPECT_EQ(defaults.stringForKey("name"), "Duvik");
    // Reading across types converts: the double 1.5 reads as integer 1, and the integer 3 reads as
    // the string "3".
    EXPECT_EQ(defaults.integerForKey("zoom"), 1);
    EXPECT_EQ(defaults.stringForKey("launches"), "3");

    defaults.removeObject("name");
    EXPECT_FALSE(defaults.hasKey("name"));
    // synchronize succeeds and prints nothing.
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_TRUE(consoleLines().empty());
}

TEST_F(UserDefaultsTest, WritesGoThroughToTheBundleIdentifiersFileAtOnce)
{
    auto& defaults = kit::UserDefaults::standard();
    defaults.setBool("arePermissionsAccepted", true);
    auto file = kit::Sandbox::root() / "Library/Preferences/com.duvik.app.json";
    EXPECT_EQ(defaults.filePath(), file);
    auto text = kit::FileManager::contentsOfFile(file);
    ASSERT_TRUE(text);
    // One set without synchronize already leaves exactly this object in the file.
    EXPECT_EQ(nlohmann::json::parse(*text), nlohmann::json({ { "arePermissionsAccepted", true } }));

    // A second instance on the same path sees the value, so it was persisted.
    kit::UserDefaults fresh(file);
    EXPECT_TRUE(fresh.boolForKey("arePermissionsAccepted"));
}

TEST_F(UserDefaultsTest, StandardFollowsTheSandboxRoot)
{
    kit::UserDefaults::standard().setInteger("launches", 1);
    auto otherRoot = sandboxRoot() / "other";
    // After the root moves, standard() reads the other root's empty store; moving back finds
    // launches 1 again.
    kit::Sandbox::setRoot(otherRoot);
    EXPECT_EQ(kit::UserDefaults::standard().integerForKey("launches"), 0);
    kit::Sandbox::setRoot(sandboxRoot());
    EXPECT_EQ(kit::UserDefaults::standard().integerForKey("launches"), 1);
}

TEST_F(UserDefaultsTest, CorruptFileReadsEmptyIsKeptAsideAndNewValuesPersist)
{
    auto folder = kit::Sandbox::preferencesDirectory();
    auto file = folder / "com.duvik.app.json";
    // The JSON is cut off in the middle of the word true, so it cannot parse.
    ASSERT_TRUE(kit::FileManager::writeAtomically(file, std::string_view("{\"arePermissionsAccepted\": tru")));

    auto& defaults = kit::UserDefaults::standard();
    EXPECT_FALSE(defaults.boolForKey("arePermissionsAccepted"));
    ASSERT_EQ(consoleLines().size(), 1u);
    EXPECT_NE(consoleLines()[0].find("unable to read"), std::string::npos) << consoleLines()[0];

    // The unreadable text is kept byte for byte in ".corrupt", and the original file is removed.
    auto aside = folder / "com.duvik.app.json.corrupt";
    EXPECT_EQ(kit::FileManager::contentsOfFile(aside), "{\"arePermissionsAccepted\": tru");
    EXPECT_FALSE(kit::FileManager::fileExists(file));

    defaults.setBool("arePermissionsAccepted", true);
    defaults.setString("last", "value");
    kit::UserDefaults fresh(file);
    EXPECT_TRUE(fresh.boolForKey("arePermissionsAccepted"));
    EXPECT_EQ(fresh.stringForKey("last"), "value");
    // Later saves recreate the file and leave the kept-aside copy alone, with no new console line.
    EXPECT_EQ(kit::FileManager::contentsOfFile(aside), "{\"arePermissionsAccepted\": tru");
    EXPECT_EQ(consoleLines().size(), 1u);
}

TEST_F(UserDefaultsTest, ANonObjectFileIsTreatedAsCorruptAndASecondOneDoesNotReplaceTheFirst)
{
    auto folder = kit::Sandbox::preferencesDirectory();
    auto file = folder / "prefs.json";
    ASSERT_TRUE(kit::FileManager::writeAtomically(file, std::string_view("[1, 2]")));
    { kit::UserDefaults first(file); }
    ASSERT_TRUE(kit::FileManager::writeAtomically(file, std::string_view("garbage")));
    kit::UserDefaults second(file);
    EXPECT_EQ(kit::FileManager::contentsOfFile(folder / "prefs.json.corrupt"), "[1, 2]");
    // The second bad file goes to ".corrupt-2" so the first copy is not overwritten; each prints
    // one line.
    EXPECT_EQ(kit::FileManager::contentsOfFile(folder / "prefs.json.corrupt-2"), "garbage");
    EXPECT_EQ(consoleLines().size(), 2u);
}

TEST_F(UserDefaultsTest, ConcurrentWritersLoseNothing)
{
    auto& defaults = kit::UserDefaults::standard();
    std::vector<std::shared_ptr<kit::DispatchQueue>> queues;
    for (int q = 0; q < 3; ++q) {
        queues.push_back(kit::DispatchQueue::create("writer " + std::to_string(q)));
        // defaults is captured by reference and q by value; each writer sets ten keys of its own.
        queues.back()->async([&defaults, q] {
            for (int i = 0; i < 10; ++i)
                defaults.setInteger("key " + std::to_string(q) + "." + std::to_string(i), i);
        });
    }
    for (auto& queue : queues)
        ASSERT_TRUE(waitForQueue(*queue));
    // A fresh reader checks each writer's last key, so no writer's saves overwrote another's.
    kit::UserDefaults fresh(defaults.filePath());
    for (int q = 0; q < 3; ++q)
        EXPECT_EQ(fresh.integerForKey("key " + std::to_string(q) + ".9"), 9);
}

}

// A small file of brackets nested thousands deep would become a tree of millions of nodes, and
// each save would write it out again: it is refused as a corrupt file is, kept aside untouched.
// What is written is compact, so a file stays about the size of what it holds.
TEST_F(UserDefaultsTest, DeeplyNestedFilesAreKeptAsideAndSavesAreCompact)
{
    auto folder = kit::Sandbox::preferencesDirectory();
    auto file = folder / "prefs.json";
    // Ten thousand nested lists under "a", while "b" holds brackets inside a string.
    std::string nested = "{\"a\": " + std::string(10000, '[') + std::string(10000, ']') + ", \"b\": \"[[[[\"}";
    ASSERT_TRUE(kit::FileManager::writeAtomically(file, std::string_view(nested)));
    kit::UserDefaults deep(file);
    EXPECT_FALSE(deep.hasKey("a"));
    ASSERT_EQ(consoleLines().size(), 1u);
    // The console line names the 64-level limit.
    EXPECT_NE(consoleLines()[0].find("nested deeper than 64 levels"), std::string::npos) << consoleLines()[0];
    EXPECT_EQ(kit::FileManager::contentsOfFile(folder / "prefs.json.corrupt"), nested);

    // Brackets inside strings are text, and 64 levels (the object and 63 lists) load.
    std::string sane = "{\"a\": " + std::string(63, '[') + std::string(63, ']') + ", \"b\": \"" + std::string(100, '[') + "\"}";
    auto saneFile = folder / "sane.json";
    ASSERT_TRUE(kit::FileManager::writeAtomically(saneFile, std::string_view(sane)));
    // "a" counts 64 levels and loads; the 100 brackets in "b" are text and do not count.
    kit::UserDefaults shallow(saneFile);
    EXPECT_EQ(shallow.stringForKey("b"), std::string(100, '['));
    shallow.setBool("done", true);
    auto written = kit::FileManager::contentsOfFile(saneFile).value_or("");
    // The only newline is the final character, so the whole file is a single line.
    EXPECT_EQ(written.find('\n'), written.size() - 1) << "one line, no indentation";
    // After adding "done": true, the file stays within 20 bytes of the input's size.
    EXPECT_LT(written.size(), sane.size() + 20);
}
