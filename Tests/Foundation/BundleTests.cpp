/*
 * Checks how kit::Bundle reads an Info.json dictionary: values from the real application bundle,
 * the fallbacks when the file is missing, corrupt or not an object, and how non-text values come
 * back. A bundle built from a folder reads that folder's Info.json, and without a dictionary its
 * names fall back to the running executable's name.
 */
#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/FileManager.hpp"
#include "Tests/Support/KitTest.hpp"

namespace {

using BundleTest = kit::testing::KitTest;

TEST_F(BundleTest, MainBundleReadsTheApplicationsInfo)
{
    auto& bundle = kit::Bundle::main();
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleName"), "Duvik");
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleIdentifier"), "com.duvik.app");
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleShortVersionString"), "1.0");
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleVersion"), "1");
    // An absent key gives nullopt, not an empty string.
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("NoSuchKey"), std::nullopt);
    EXPECT_EQ(bundle.applicationName(), "Duvik");
    EXPECT_EQ(bundle.executableName(), "duvik");
    EXPECT_EQ(bundle.homeEnvironmentVariable(), "DUVIK_HOME");
    EXPECT_EQ(bundle.resourcePath("Info", "json"), bundle.resourceDirectory() / "Info.json");
    // default.png may or may not be shipped, so the result is tied to whether the file is there
    // rather than fixed.
    EXPECT_EQ(bundle.resourcePath("default", "png").has_value(), kit::FileManager::fileExists(bundle.resourceDirectory() / "default.png"));
    EXPECT_EQ(bundle.resourcePath("missing", "png"), std::nullopt);
}

TEST_F(BundleTest, MissingOrCorruptInfoGivesAnEmptyDictionaryAndOneLine)
{
    struct Case {
        const char* name;
        std::optional<std::string> info;
    };
    // Three broken forms: no file, JSON cut off mid-value, and a valid array where an object is
    // needed.
    const Case cases[] = { { "missing", std::nullopt }, { "corrupt", "{\"CFBundleName\": " }, { "not an object", "[\"Duvik\"]" } };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared each round so the count at the end belongs to this case alone.
        console().clear();
        auto folder = sandboxRoot() / c.name;
        ASSERT_TRUE(kit::FileManager::createDirectory(folder));
        if (c.info) {
            ASSERT_TRUE(kit::FileManager::writeAtomically(folder / "Info.json", *c.info));
        }
        kit::Bundle bundle(folder);
        EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleName"), std::nullopt);
        // Kit knows no application of its own: without the dictionary the program names itself.
        EXPECT_EQ(bundle.executableName(), "FoundationTests");
        EXPECT_EQ(bundle.applicationName(), "FoundationTests");
        // Without the dictionary there is no home variable at all.
        EXPECT_EQ(bundle.homeEnvironmentVariable(), std::nullopt);
        // Each broken dictionary is reported with exactly one console line.
        EXPECT_EQ(consoleLines().size(), 1u);
    }
}

TEST_F(BundleTest, NonTextValuesAreWrittenOut)
{
    ASSERT_TRUE(kit::FileManager::writeAtomically(sandboxRoot() / "Info.json", std::string_view(R"({"CFBundleVersion": 7, "Flag": true, "List": [1]})")));
    kit::Bundle bundle(sandboxRoot());
    // A number comes back as its text and a boolean as true; an array has no text form and reads
    // as absent.
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleVersion"), "7");
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("Flag"), "true");
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("List"), std::nullopt);
}

}
