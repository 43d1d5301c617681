/*
 * Tests the photo library inside one process: change blocks that create assets by moving or
 * copying movie files or by handing over JPEG bytes, and what fetchAssets then reports for each
 * asset. Every test uses the fixture below, whose SetUp grants photo-library access, so only the
 * cases that call allow see a refusal. Most cases go through addVideos, which wraps
 * performChangesAndWait and returns its success flag. They then compare the catalog rows, the
 * originals in the Photos folder and the sources left in tmp. The later tests damage the folder or
 * the catalog between opens and read what the next open printed to the console.
 */
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PhoneControls.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/Foundation/URL.hpp"
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/Imaging/ImageCoder.hpp"
#include "Kit/Photos/AssetCreationRequest.hpp"
#include "Kit/Photos/PhotoLibrary.hpp"
#include "Kit/Photos/SavedPhotosAlbum.hpp"
#include "Tests/Photos/PhotoTestSupport.hpp"
#include "Tests/Support/KitTest.hpp"

#include <cmath>
#include <future>

#include <gtest/gtest.h>

#include <chrono>

namespace kit::testing {
namespace {

// SetUp authorizes photo access on the shared Phone's privacy store before each test; allow
// changes that status in the middle of a test, and the next change follows it.
class PhotoLibraryTest : public KitTest {
protected:
    void SetUp() override { allow(AuthorizationStatus::authorized); }

    void allow(AuthorizationStatus status) { Phone::shared().privacyStore()->setAuthorizationStatus(PrivacyService::photoLibrary, status); }

    // Uses EXPECT_TRUE rather than ASSERT_TRUE because gtest's ASSERT macros return void and
    // cannot be used in a function that returns a path. The frames are 64 wide and 48 high, as the
    // asset sizes in the first test show; the transform ends up as the asset's rotationDegrees.
    std::filesystem::path movieInTmp(const std::string& name, AffineTransform transform = AffineTransform::identity())
    {
        auto path = Sandbox::temporaryDirectory() / name;
        EXPECT_TRUE(writeSmallMovie(path, 64, 48, 6, transform));
        return path;
    }

    // One change adding each file as a video; the identifiers the requests were given.
    bool addVideos(const std::vector<std::filesystem::path>& files, bool move, std::string* error = nullptr, std::vector<std::string>* identifiers = nullptr)
    {
        // All files go into a single change, so one bad file fails them all, as the failed-change
        // test relies on. Identifiers are pushed in request order, so identifiers[i] belongs to
        // files[i].
        return PhotoLibrary::shared()->performChangesAndWait([&] {
            for (auto& file : files) {
                auto request = AssetCreationRequest::creationRequestForAsset();
                request->addResource(AssetResourceType::video, URL::fileURL(file), { move });
                if (identifiers)
                    identifiers->push_back(request->placeholderLocalIdentifier());
            }
        }, error);
    }
};

TEST_F(PhotoLibraryTest, AMovieAddedWithTheMoveOptionLandsAsRowAndFile)
{
    // Recorded in landscape left: the writer's rotation by -pi/2.
    auto source = movieInTmp("clip.mov", AffineTransform::rotation(-M_PI / 2));
    // The bytes are read before the change because a move leaves nothing at the source to compare
    // with afterwards.
    auto bytes = fileBytes(source);
    auto library = PhotoLibrary::shared();
    // The promise is shared because the completion captures it by value and may run on the
    // library's queue after this block's locals are out of reach; the test blocks on its future.
    auto landed = std::make_shared<std::promise<bool>>();
    std::string identifier;
    library->performChanges(
        [&] {
            auto request = AssetCreationRequest::creationRequestForAsset();
            request->addResource(AssetResourceType::video, URL::fileURL(source), { .shouldMoveFile = true });
            identifier = request->placeholderLocalIdentifier();
        },
        [library, landed](bool success, std::optional<std::string> error) {
            EXPECT_TRUE(success) << error.value_or("");
            // Records whether the completion ran on the library's queue; the check happens once
            // the future returns.
            landed->set_value(library->queue().isCurrent());
        });
    EXPECT_TRUE(landed->get_future().get()) << "the completion runs on the library's queue";

    EXPECT_FALSE(FileManager::fileExists(source));
    auto assets = library->fetchAssets();
    ASSERT_EQ(assets.size(), 1u);
    auto& asset = assets[0];
    EXPECT_EQ(asset.localIdentifier, identifier);
    // The first asset of a new library gets the suffix /L0/001, and its file is the part before
    // the first '/' plus .mov, e.g. "X/L0/001" gives "X.mov".
    EXPECT_TRUE(asset.localIdentifier.ends_with("/L0/001"));
    EXPECT_EQ(asset.mediaType, AssetMediaType::video);
    EXPECT_EQ(asset.fileName, identifier.substr(0, identifier.find('/')) + ".mov");
    EXPECT_EQ(asset.filePath(), sandboxRoot() / "Photos" / asset.fileName);
    EXPECT_EQ(fileBytes(asset.filePath()), bytes);
    EXPECT_NEAR(asset.durationSeconds, 0.2, 0.04);
    // A rotation of -pi/2 reads back as -90 degrees, and the 64 by 48 frames are reported turned,
    // as 48 wide and 64 high; the EXIF-style orientation stays 1 because the turn is carried by
    // rotationDegrees.
    EXPECT_EQ(asset.rotationDegrees, -90);
    EXPECT_EQ(asset.pixelWidth, 48); // shown turned
    EXPECT_EQ(asset.pixelHeight, 64);
    EXPECT_EQ(asset.orientation, 1);
    auto now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // creationDate is in seconds since the epoch; a minute of slack allows for a slow run.
    EXPECT_NEAR(asset.creationDate, now, 60);
    EXPECT_EQ(library->fetchAsset(identifier)->fileName, asset.fileName);
    // An unknown identifier yields an empty result rather than an error.
    EXPECT_FALSE(library->fetchAsset("nothing/L0/001"));

    // A copy leaves the source; the newest comes first.
    auto second = movieInTmp("second.mov", AffineTransform::rotation(M_PI));
    std::vector<std::string> identifiers;
    // Without the move option the source stays in tmp.
    ASSERT_TRUE(addVideos({ second }, false, nullptr, &identifiers));
    EXPECT_TRUE(FileManager::fileExists(second));
    assets = library->fetchAssets();
    ASSERT_EQ(assets.size(), 2u);
    // fetchAssets lists the newest first, so the second import is at index 0. Its rotation of pi
    // gives 180 degrees with no swap, which leaves the width at 64.
    EXPECT_EQ(assets[0].localIdentifier, identifiers[0]);
    EXPECT_EQ(assets[0].rotationDegrees, 180);
    EXPECT_EQ(assets[0].pixelWidth, 64);
    EXPECT_EQ(assets[1].localIdentifier, identifier);
    // gtest evaluates the streamed message only on failure, so front() is called only when the
    // list is not empty.
    EXPECT_TRUE(consoleLines().empty()) << consoleLines().front();
}

TEST_F(PhotoLibraryTest, AFailedChangeLandsNothingAndLeavesTheSourcesInPlace)
{
    auto movie = movieInTmp("good.mov");
    auto junk = Sandbox::temporaryDirectory() / "junk.mov";
    writeFileBytes(junk, "no movie at all");
    auto movieBytes = fileBytes(movie);
    std::string error;
    // The good movie is placed first; the junk one then fails the whole change.
    EXPECT_FALSE(addVideos({ movie, junk }, true, &error));
    EXPECT_NE(error.find("junk.mov is not a movie"), std::string::npos) << error;
    EXPECT_EQ(fileBytes(movie), movieBytes);
    EXPECT_EQ(fileBytes(junk), "no movie at all");
    EXPECT_TRUE(PhotoLibrary::shared()->fetchAssets().empty());
    EXPECT_TRUE(originalsIn(sandboxRoot() / "Photos").empty());

    // Each case is a whole change block and a fragment that its error must contain: a missing
    // source, a request with no resource, a video given as bytes, and photo bytes that are no
    // JPEG.
    struct Case {
        const char* name;
        std::function<void()> changes;
        const char* error;
    } cases[] = {
        { "missing file", [&] { AssetCreationRequest::creationRequestForAsset()->addResource(AssetResourceType::video, URL::fileURL(sandboxRoot() / "none.mov"), { true }); }, "No such file" },
        { "no resource", [] { AssetCreationRequest::creationRequestForAsset(); }, "exactly one resource" },
        { "movie as bytes", [] { AssetCreationRequest::creationRequestForAsset()->addResource(AssetResourceType::video, std::vector<uint8_t>(10)); }, "as a file" },
        { "photo that is no JPEG", [] { AssetCreationRequest::creationRequestForAsset()->addResource(AssetResourceType::photo, std::vector<uint8_t>(10)); }, "not a JPEG" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(PhotoLibrary::shared()->performChangesAndWait(c.changes, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    EXPECT_TRUE(PhotoLibrary::shared()->fetchAssets().empty());
    EXPECT_TRUE(originalsIn(sandboxRoot() / "Photos").empty());
}

// A disk with no room left fails an import whole, as a full one would: a copy has no room for its
// bytes, a move no room for its row; the sources stay, and what the library held stays whole.
TEST_F(PhotoLibraryTest, AFullDiskFailsAnImportWholeAndKeepsWhatTheLibraryHeld)
{
    auto kept = movieInTmp("kept.mov");
    ASSERT_TRUE(addVideos({ kept }, true));
    // The catalog after one good import; the rows and the originals in the folder must both still
    // equal it after each failed import.
    auto before = catalogFileNames(PhotoLibrary::shared()->catalogPath());
    ASSERT_EQ(before.size(), 1u);
    for (bool move : { false, true }) {
        SCOPED_TRACE(move ? "moved" : "copied");
        auto movie = movieInTmp(move ? "moved.mov" : "copied.mov");
        auto bytes = fileBytes(movie);
        Phone::shared().controls().fillDisk();
        std::string error;
        EXPECT_FALSE(addVideos({ movie }, move, &error));
        // Either message is accepted: a copy runs out of room for its bytes (the system's error),
        // a move runs out of room for its row (SQLite's full-disk error).
        EXPECT_TRUE(error.find("No space left on device") != std::string::npos || error.find("disk is full") != std::string::npos) << error;
        // Restores disk space before the checks, so the reads below and the next iteration run
        // with room.
        Phone::shared().controls().setAvailableDiskSpace(std::nullopt);
        EXPECT_EQ(fileBytes(movie), bytes);
        EXPECT_EQ(catalogFileNames(PhotoLibrary::shared()->catalogPath()), before);
        EXPECT_EQ(originalsIn(sandboxRoot() / "Photos"), before);
        EXPECT_EQ(integrityCheck(PhotoLibrary::shared()->catalogPath()), "ok");
    }
}

TEST_F(PhotoLibraryTest, AnImportMeetingATakenNameOrIdentifierFailsAndLosesNothing)
{
    // What another process may have put there between this change's request and its landing.
    struct Case {
        const char* name;
        std::function<void(PhotoLibrary& library, const std::string& identifier, const std::string& fileName)> take;
        const char* error;
        const char* takenFile;
    } cases[] = {
        { "a file of that name", [](auto& library, auto&, auto& fileName) { writeFileBytes(library.directory() / fileName, "someone else's"); },
            "already in the photo library", nullptr },
        { "a row of that identifier",
            [](auto& library, auto& identifier, auto&) {
                writeFileBytes(library.directory() / "other.mov", "someone else's");
                insertCatalogRow(library.catalogPath(), identifier, "other.mov");
            },
            "UNIQUE constraint failed", "other.mov" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens its own library in a directory named after it, so neither case sees the
        // other's files or rows.
        auto library = PhotoLibrary::open(sandboxRoot() / c.name);
        auto movie = movieInTmp(std::string(c.name) + ".mov");
        auto bytes = fileBytes(movie);
        std::string identifier, fileName, error;
        EXPECT_FALSE(library->performChangesAndWait([&] {
            auto request = AssetCreationRequest::creationRequestForAsset();
            request->addResource(AssetResourceType::video, URL::fileURL(movie), { .shouldMoveFile = true });
            identifier = request->placeholderLocalIdentifier();
            fileName = identifier.substr(0, identifier.find('/')) + ".mov";
            // Runs inside the change block, after the request has its identifier but before the
            // change lands, as another process could.
            c.take(*library, identifier, fileName);
        }, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // The movie is back where it was, and what was there before is as it was.
        EXPECT_EQ(fileBytes(movie), bytes);
        // A null takenFile means the stranger's file took the import's own name: that case expects
        // only that file and no row, while the identifier case expects other.mov with its one row.
        std::string taken = c.takenFile ? c.takenFile : fileName;
        EXPECT_EQ(originalsIn(library->directory()), std::set<std::string> { taken });
        EXPECT_EQ(fileBytes(library->directory() / taken), "someone else's");
        EXPECT_EQ(catalogFileNames(library->catalogPath()), c.takenFile ? std::set<std::string> { taken } : std::set<std::string> {});
    }
}

TEST_F(PhotoLibraryTest, WithoutPhotoAccessNothingLands)
{
    auto movie = movieInTmp("clip.mov");
    struct Case {
        AuthorizationStatus status;
        bool lands;
    } cases[] = {
        { AuthorizationStatus::notDetermined, false },
        { AuthorizationStatus::denied, false },
        { AuthorizationStatus::restricted, false },
        { AuthorizationStatus::limited, true }, // adding is allowed with limited access, as on the platform
    };
    // The counts are cumulative over the shared library: the refusals come first and add nothing,
    // so the single asset after limited proves only that case landed.
    for (auto& c : cases) {
        SCOPED_TRACE(authorizationStatusName(c.status));
        allow(c.status);
        std::string error;
        EXPECT_EQ(addVideos({ movie }, false, &error), c.lands);
        EXPECT_EQ(PhotoLibrary::shared()->fetchAssets().size(), c.lands ? 1u : 0u);
        EXPECT_EQ(originalsIn(sandboxRoot() / "Photos").size(), c.lands ? 1u : 0u);
        if (!c.lands) {
            EXPECT_EQ(error, "The application is not authorized to change the photo library");
        }
    }
    EXPECT_TRUE(FileManager::fileExists(movie));
}

TEST_F(PhotoLibraryTest, AnImageWrittenToTheAlbumKeepsItsEXIFOrientation)
{
    // The left 20 columns get one colour and the right 20 another, so the pixel read back at
    // column 5 shows whether the stored bitmap kept its unturned layout.
    auto bitmap = Bitmap::create(40, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            bitmap->setPixel(x, y, x < 20 ? Bitmap::Pixel { 0, 0, 255, 255 } : Bitmap::Pixel { 255, 0, 0, 255 });
    // The outer optional stays empty until the completion runs; an empty inner one means success.
    std::optional<std::optional<std::string>> result;
    bool onMain = false;
    imageWriteToSavedPhotosAlbum(Image::create(bitmap, 1, ImageOrientation::right), [&](std::optional<std::string> error) {
        onMain = DispatchQueue::main()->isCurrent();
        result = error;
    });
    // Waits for the library's queue to drain before the result is read; ASSERT_TRUE on result
    // guards the dereferences below.
    ASSERT_TRUE(waitForQueue(PhotoLibrary::shared()->queue()));
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result) << **result;
    EXPECT_TRUE(onMain);

    auto assets = PhotoLibrary::shared()->fetchAssets();
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0].mediaType, AssetMediaType::image);
    EXPECT_TRUE(assets[0].fileName.ends_with(".jpg"));
    EXPECT_EQ(assets[0].orientation, 6); // EXIF's "right"
    EXPECT_EQ(assets[0].pixelWidth, 20); // shown turned
    EXPECT_EQ(assets[0].pixelHeight, 40);
    EXPECT_EQ(assets[0].durationSeconds, 0);
    // Reading the file back gives the unturned 40-wide bitmap with orientation right: the pixels
    // are stored as drawn and the turn lives only in the EXIF tag.
    auto image = ImageCoder::readFile(assets[0].filePath());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->orientation(), ImageOrientation::right);
    EXPECT_EQ(image->bitmap()->width(), 40);
    EXPECT_GT(image->bitmap()->pixel(5, 10).r, 200);

    // Refused: the completion says why and nothing is added.
    allow(AuthorizationStatus::denied);
    result.reset();
    imageWriteToSavedPhotosAlbum(Image::create(bitmap), [&](std::optional<std::string> error) { result = error; });
    ASSERT_TRUE(waitForQueue(PhotoLibrary::shared()->queue()));
    ASSERT_TRUE(result && *result);
    EXPECT_EQ(**result, "The application is not authorized to change the photo library");
    // Still 1: the refused write added nothing.
    EXPECT_EQ(PhotoLibrary::shared()->fetchAssets().size(), 1u);
}

TEST_F(PhotoLibraryTest, OpeningCleansUpFilesWithoutRowsAndRowsWithoutFiles)
{
    auto photos = sandboxRoot() / "Photos";
    std::vector<std::string> identifiers;
    ASSERT_TRUE(addVideos({ movieInTmp("kept.mov"), movieInTmp("lost.mov") }, true, nullptr, &identifiers));
    auto lost = *PhotoLibrary::shared()->fetchAsset(identifiers[1]);
    // Deleting the file leaves a row without a file, which the next open must drop.
    std::filesystem::remove(lost.filePath());
    // What a crash between a change's renames and its commit leaves, a stranger's file and an
    // unfinished copy.
    std::filesystem::copy_file(PhotoLibrary::shared()->fetchAsset(identifiers[0])->filePath(), photos / "stray.mov");
    // The kernel stamps files with a coarse clock, a few milliseconds behind the one the library
    // dates its imports with: date the stray file clearly after them, as a later crash would.
    std::filesystem::last_write_time(photos / "stray.mov", std::filesystem::file_time_type::clock::now() + std::chrono::seconds(1));
    // A file that is neither photo nor movie, and a dot-named .incoming- file of the kind an
    // unfinished copy leaves; the open removes both.
    writeFileBytes(photos / "notes.txt", "hello");
    writeFileBytes(photos / ".incoming-x.mov", "half");

    auto library = PhotoLibrary::open(photos);
    // The open reports the files without rows first, then the rows without files, naming each and
    // how it was handled.
    EXPECT_EQ(consoleLines(), (std::vector<std::string> {
        "Photo library: 3 files without a catalog row: added stray.mov, removed .incoming-x.mov (unfinished), notes.txt (no photo or movie)",
        "Photo library: removed 1 catalog row whose file is missing: " + lost.localIdentifier + " (" + lost.fileName + ")",
    }));
    auto assets = library->fetchAssets();
    ASSERT_EQ(assets.size(), 2u);
    // The stray file, dated a second later, sorts as the newest and lands at index 0, ahead of the
    // kept import.
    EXPECT_EQ(assets[1].localIdentifier, identifiers[0]);
    EXPECT_EQ(assets[0].fileName, "stray.mov");
    EXPECT_EQ(assets[0].mediaType, AssetMediaType::video);
    EXPECT_EQ(originalsIn(photos), (std::set<std::string> { assets[0].fileName, assets[1].fileName }));

    // Reconciled once: the next open has nothing to say.
    library.reset();
    console().clear();
    library = PhotoLibrary::open(photos);
    EXPECT_TRUE(consoleLines().empty());
}

TEST_F(PhotoLibraryTest, ACorruptCatalogIsKeptAsideAndRebuiltFromTheFiles)
{
    auto photos = sandboxRoot() / "Photos";
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> damage;
        const char* reason;
    } cases[] = {
        { "not a database", [](auto& catalog) { writeFileBytes(catalog, std::string(5000, 'x')); }, "file is not a database" },
        { "a damaged page",
            [](auto& catalog) {
                auto bytes = fileBytes(catalog);
                ASSERT_GT(bytes.size(), 4096u);
                // Only the bytes after the first 4096 are rewritten, so the SQLite header survives
                // and the file still opens; the fault then shows up only in the integrity check,
                // as this case's reason expects.
                for (size_t i = 4096; i < bytes.size(); ++i)
                    bytes[i] = char(i * 7);
                writeFileBytes(catalog, bytes);
            },
            "integrity check failed: Page " },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, so the rebuild sees exactly the two files made
        // below.
        std::filesystem::remove_all(photos);
        std::vector<std::string> identifiers;
        auto library = PhotoLibrary::open(photos);
        ASSERT_TRUE(library->performChangesAndWait([&] {
            auto request = AssetCreationRequest::creationRequestForAsset();
            // A movie turned by pi/2 and a photo with orientation left, so the rebuild has to
            // recover rotation, orientation and turned sizes from the files alone.
            request->addResource(AssetResourceType::video, URL::fileURL(movieInTmp("clip.mov", AffineTransform::rotation(M_PI / 2))), { true });
            identifiers.push_back(request->placeholderLocalIdentifier());
            auto photo = AssetCreationRequest::creationRequestForAsset();
            photo->addResource(AssetResourceType::photo, *ImageCoder::encodeJPEG(*Image::create(Bitmap::create(8, 4), 1, ImageOrientation::left), 1));
            identifiers.push_back(photo->placeholderLocalIdentifier());
        }));
        auto before = library->fetchAssets();
        library.reset();
        // Checkpointed into the main file by the close; the damage goes there.
        ASSERT_FALSE(std::filesystem::exists(photos / "Photos.sqlite-wal"));
        c.damage(photos / "Photos.sqlite");
        // Kept to check that the damaged catalog is set aside byte for byte as
        // Photos.sqlite.corrupt.
        auto damaged = fileBytes(photos / "Photos.sqlite");
        // Clears the console so the only line read is the one from the reopen.
        console().clear();

        library = PhotoLibrary::open(photos);
        auto lines = consoleLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with("Photo library: the catalog could not be read (")) << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
        EXPECT_TRUE(lines[0].ends_with("); kept it as Photos.sqlite.corrupt and rebuilt it from 2 files")) << lines[0];
        EXPECT_EQ(fileBytes(photos / "Photos.sqlite.corrupt"), damaged);
        EXPECT_EQ(integrityCheck(photos / "Photos.sqlite"), "ok");

        auto after = library->fetchAssets();
        ASSERT_EQ(after.size(), 2u);
        // Each asset is looked up by its old identifier, so the rebuild must keep identifiers as
        // well as the fields compared here.
        for (auto& asset : before) {
            SCOPED_TRACE(asset.fileName);
            auto rebuilt = library->fetchAsset(asset.localIdentifier);
            ASSERT_TRUE(rebuilt);
            EXPECT_EQ(rebuilt->mediaType, asset.mediaType);
            EXPECT_EQ(rebuilt->fileName, asset.fileName);
            EXPECT_NEAR(rebuilt->durationSeconds, asset.durationSeconds, 1e-6);
            EXPECT_EQ(rebuilt->pixelWidth, asset.pixelWidth);
            EXPECT_EQ(rebuilt->pixelHeight, asset.pixelHeight);
            EXPECT_EQ(rebuilt->orientation, asset.orientation);
            EXPECT_EQ(rebuilt->rotationDegrees, asset.rotationDegrees);
        }
    }
}

TEST_F(PhotoLibraryTest, ACreationRequestOutsideAChangeBlockIsAProgrammingError)
{
    // The threadsafe style runs each death test in a freshly started copy of the test binary
    // instead of a plain fork, which a process with other threads running needs.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A request made outside any change block ends the process with a message naming
    // Kit/AssetCreationRequest.
    EXPECT_DEATH(AssetCreationRequest::creationRequestForAsset(), "Kit/AssetCreationRequest");
    std::shared_ptr<AssetCreationRequest> kept;
    // The request is kept past the end of its block; adding a resource to it afterwards must die
    // the same way.
    PhotoLibrary::shared()->performChangesAndWait([&] { kept = AssetCreationRequest::creationRequestForAsset(); });
    EXPECT_DEATH(kept->addResource(AssetResourceType::photo, std::vector<uint8_t>(3)), "Kit/AssetCreationRequest");
}

}
}
