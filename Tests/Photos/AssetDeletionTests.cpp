/*
 * Tests deleting and exporting assets in a photo library that starts each test with two movies.
 * Changes run inside performChangesAndWait blocks. The tests then compare the catalog's file names
 * and the originals on disk against the names fetched in SetUp, so rows and files are checked
 * together. Separate tests cover commits that fail, denied access, deleting outside a change
 * block, export names that collide, and catalog rows that point outside the library folder.
 */
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/Foundation/URL.hpp"
#include "Kit/Photos/AssetChangeRequest.hpp"
#include "Kit/Photos/AssetCreationRequest.hpp"
#include "Kit/Photos/AssetExporter.hpp"
#include "Kit/Photos/PhotoLibrary.hpp"
#include "Tests/Photos/PhotoTestSupport.hpp"
#include "Tests/Support/KitTest.hpp"

#include <gtest/gtest.h>

namespace kit::testing {
namespace {

// Deleting and sharing what the library holds: two movies in it.
class AssetDeletionTest : public KitTest {
protected:
    void SetUp() override
    {
        // Access is granted first; without it every change block fails, as the denied-access test
        // shows.
        Phone::shared().privacyStore()->setAuthorizationStatus(PrivacyService::photoLibrary, AuthorizationStatus::authorized);
        for (auto* name : { "first.mov", "second.mov" }) {
            auto movie = Sandbox::temporaryDirectory() / name;
            ASSERT_TRUE(writeSmallMovie(movie, 64, 48, 6));
            ASSERT_TRUE(library()->performChangesAndWait([&] {
                // shouldMoveFile moves the temporary movie into the library instead of leaving a
                // copy behind.
                AssetCreationRequest::creationRequestForAsset()->addResource(AssetResourceType::video, URL::fileURL(movie), { .shouldMoveFile = true });
            }));
            // Advancing the test clock a second between the two imports keeps their creation times
            // apart.
            advanceSeconds(1);
        }
        assets = library()->fetchAssets();
        ASSERT_EQ(assets.size(), 2u);
    }
    static std::shared_ptr<PhotoLibrary> library() { return PhotoLibrary::shared(); }
    std::filesystem::path photos() const { return library()->directory(); }
    // Turns indices into assets into a set of file names, so the comparisons ignore order; for
    // example, { 1 } yields only the second movie's name.
    std::set<std::string> fileNames(std::initializer_list<size_t> indices) const
    {
        std::set<std::string> names;
        for (auto i : indices)
            names.insert(assets[i].fileName);
        return names;
    }

    std::vector<Asset> assets;
};

TEST_F(AssetDeletionTest, ADeletionTakesTheRowAndTheOriginalTogether)
{
    // The surviving movie's bytes are taken before the deletion so that any change to them shows
    // up afterwards.
    auto kept = fileBytes(photos() / assets[1].fileName);
    ASSERT_TRUE(library()->performChangesAndWait([&] { AssetChangeRequest::deleteAssets({ assets[0] }); }));
    EXPECT_EQ(catalogFileNames(library()->catalogPath()), fileNames({ 1 }));
    EXPECT_EQ(originalsIn(photos()), fileNames({ 1 })) << "nothing hidden is left behind either";
    EXPECT_EQ(fileBytes(photos() / assets[1].fileName), kept);
    EXPECT_FALSE(library()->fetchAsset(assets[0].localIdentifier));
}

// Whatever makes a change fail, every deletion in it is undone: rows and originals as they were.
TEST_F(AssetDeletionTest, AChangeThatCannotCommitDeletesNothing)
{
    // Each case adds a second change to the same block that makes the commit fail; error is a
    // substring the reported message must contain.
    struct Case {
        const char* name;
        std::function<void()> moreChanges;
        const char* error;
    } cases[] = {
        { "an asset already gone",
            [&] {
                auto gone = assets[1];
                // Changing only the identifier makes the deletion name an asset the library does
                // not hold.
                gone.localIdentifier = "00000000-0000-4000-8000-000000000000/L0/001";
                AssetChangeRequest::deleteAssets({ gone });
            },
            "No asset 00000000-0000-4000-8000-000000000000/L0/001 in the photo library" },
        // The deletion's original is already set aside when the commit refuses the new row.
        { "an addition the catalog refuses",
            [&] {
                // The new asset's placeholder identifier is written into the catalog by hand
                // first, so the commit's own insert of that row breaks the uniqueness constraint.
                auto request = AssetCreationRequest::creationRequestForAsset();
                request->addResource(AssetResourceType::video, URL::fileURL(photos() / assets[1].fileName));
                insertCatalogRow(library()->catalogPath(), request->placeholderLocalIdentifier(), "taken.mov");
            },
            "UNIQUE constraint failed" },
    };
    // Both rounds delete assets[0] again; this works only because each failed round restores its
    // row and original.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(library()->performChangesAndWait([&] {
            AssetChangeRequest::deleteAssets({ assets[0] });
            c.moreChanges();
        }, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_TRUE(library()->fetchAsset(assets[0].localIdentifier));
        // Both originals are present again, including the one the failed deletion had already set
        // aside.
        EXPECT_EQ(originalsIn(photos()), fileNames({ 0, 1 }));
    }
}

TEST_F(AssetDeletionTest, WithoutPhotoAccessOrOutsideAChangeBlockNothingIsDeleted)
{
    Phone::shared().privacyStore()->setAuthorizationStatus(PrivacyService::photoLibrary, AuthorizationStatus::denied);
    EXPECT_FALSE(library()->performChangesAndWait([&] { AssetChangeRequest::deleteAssets({ assets[0] }); }));
    EXPECT_EQ(originalsIn(photos()), fileNames({ 0, 1 }));
    // The threadsafe style re-runs the test binary for the death-test child instead of only
    // forking; this matters if the library has started threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Outside a change block, deleteAssets aborts the process with a message containing this text.
    EXPECT_DEATH(AssetChangeRequest::deleteAssets({ assets[0] }), "Kit/AssetChangeRequest");
}

TEST_F(AssetDeletionTest, SharingCopiesTheOriginalUnderANameNotYetTaken)
{
    auto folder = sandboxRoot() / "Videos";
    auto name = AssetExporter::suggestedName(assets[0]);
    EXPECT_TRUE(name.starts_with("Video ") && name.ends_with(".mov")) << name;
    // The stem is the suggested name without its four-character ".mov" extension.
    auto stem = name.substr(0, name.size() - 4);
    std::filesystem::create_directories(folder);
    // A file under the " 2" name already exists, so numbering skips it: the exports take the plain
    // name, then " 3" and " 4", and the existing file is left as it was.
    writeFileBytes(folder / (stem + " 2.mov"), "someone's own");
    std::vector<std::string> shared;
    for (int i = 0; i < 3; ++i) {
        std::string error;
        auto copy = library()->exportOriginal(assets[0].localIdentifier, folder, &error);
        ASSERT_TRUE(copy) << error;
        EXPECT_EQ(fileBytes(*copy), fileBytes(assets[0].filePath()));
        shared.push_back(copy->filename().string());
    }
    EXPECT_EQ(shared, (std::vector<std::string> { name, stem + " 3.mov", stem + " 4.mov" }));
    EXPECT_EQ(fileBytes(folder / (stem + " 2.mov")), "someone's own");
}

// A catalog is input: a row may name a path that leaves the library, or a link to elsewhere.
TEST_F(AssetDeletionTest, ARowNeverReachesOutsideTheLibraryFolder)
{
    // The outside file has the bytes of a real movie, so only the path check can keep it out.
    writeFileBytes(sandboxRoot() / "secret.mov", fileBytes(assets[0].filePath()));
    std::filesystem::create_symlink(sandboxRoot() / "secret.mov", photos() / "link.mov");
    // Rows inserted straight into the catalog bypass the library's own checks, which is how a
    // damaged or foreign catalog could look.
    ASSERT_TRUE(insertCatalogRow(library()->catalogPath(), "A/L0/001", "../secret.mov"));
    ASSERT_TRUE(insertCatalogRow(library()->catalogPath(), "B/L0/001", "link.mov"));

    EXPECT_FALSE(library()->fetchAsset("A/L0/001")) << "a row naming another folder is no asset";
    // Three assets are fetched: the two movies plus the link's row; the row naming "../secret.mov"
    // is left out.
    EXPECT_EQ(library()->fetchAssets().size(), 3u);
    std::string error;
    EXPECT_FALSE(library()->exportOriginal("A/L0/001", sandboxRoot() / "out", &error));
    // error is overwritten by the second export, so only the link's message is checked.
    EXPECT_FALSE(library()->exportOriginal("B/L0/001", sandboxRoot() / "out", &error));
    EXPECT_EQ(error, "The original link.mov leads outside the photo library");
    EXPECT_FALSE(std::filesystem::exists(sandboxRoot() / "out" / AssetExporter::suggestedName(*library()->fetchAsset("B/L0/001"))));

    // Deleting the link's row takes the link, never what it points at.
    ASSERT_TRUE(library()->performChangesAndWait([&] { AssetChangeRequest::deleteAssets({ *library()->fetchAsset("B/L0/001") }); }));
    // After the deletion the symlink is gone but its target still exists.
    EXPECT_FALSE(std::filesystem::is_symlink(photos() / "link.mov"));
    EXPECT_TRUE(std::filesystem::exists(sandboxRoot() / "secret.mov"));
}

}
}
