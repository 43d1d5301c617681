/*
 * Runs the duvik-photos command-line tool as a separate process against the test's sandbox and
 * checks its output and exit status. --home points the tool at the sandbox root, so it reads the
 * library the test wrote. One test builds a library holding a movie and a photo and checks the
 * tab-separated listing and the exported bytes. Another shows that listing and exporting leave
 * leftovers, a damaged catalog and a missing catalog untouched. The last test expects each
 * malformed argument form to give a one-line message and exit status 2.
 */
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/Foundation/URL.hpp"
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/Imaging/ImageCoder.hpp"
#include "Kit/Photos/AssetCreationRequest.hpp"
#include "Kit/Photos/PhotoLibrary.hpp"
#include "Tests/Photos/PhotoTestSupport.hpp"
#include "Tests/Support/KitTest.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

namespace kit::testing {
namespace {

ToolRun runDuvikPhotos(const std::string& arguments, const std::filesystem::path& errors)
{
    return runTool(DUVIK_PHOTOS, arguments, errors);
}

class DuvikPhotosTest : public KitTest {
protected:
    // The single quotes keep a root that contains spaces as one argument, as the "other home" and
    // "new home" runs need.
    std::string home() const { return "--home '" + sandboxRoot().string() + "'"; }
    std::filesystem::path errors() const { return sandboxRoot() / "errors.txt"; }
};

TEST_F(DuvikPhotosTest, ListsNewestFirstAndExportsAnOriginal)
{
    Phone::shared().privacyStore()->setAuthorizationStatus(PrivacyService::photoLibrary, AuthorizationStatus::authorized);
    auto movie = Sandbox::temporaryDirectory() / "clip.mov";
    // The quarter-turn rotation is why the listing reports this 64x48 movie as 48x64 with 90
    // degrees.
    ASSERT_TRUE(writeSmallMovie(movie, 64, 48, 6, AffineTransform::rotation(M_PI / 2)));
    std::string movieID, photoID;
    auto library = PhotoLibrary::shared();
    ASSERT_TRUE(library->performChangesAndWait([&] {
        auto request = AssetCreationRequest::creationRequestForAsset();
        request->addResource(AssetResourceType::video, URL::fileURL(movie), { true });
        movieID = request->placeholderLocalIdentifier();
    }));
    ASSERT_TRUE(library->performChangesAndWait([&] {
        auto request = AssetCreationRequest::creationRequestForAsset();
        // A 30x10 photo with orientation down is listed as 30x10 with EXIF orientation 3.
        request->addResource(AssetResourceType::photo, *ImageCoder::encodeJPEG(*Image::create(Bitmap::create(30, 10), 1, ImageOrientation::down), 1));
        photoID = request->placeholderLocalIdentifier();
    }));
    // The photo was added last and is assets[0], so fetchAssets returns newest first, the same
    // order the expected listing uses.
    auto assets = library->fetchAssets();
    ASSERT_EQ(assets.size(), 2u);

    auto listed = runDuvikPhotos(home(), errors());
    EXPECT_EQ(listed.status, 0) << listed.output;
    auto lines = listed.output;
    // Formats the creation time in UTC as "YYYY-MM-DD HH:MM:SS", the form the listing's third
    // column must match.
    auto dateOf = [](const Asset& asset) {
        std::time_t time = std::time_t(asset.creationDate);
        std::tm parts {};
        gmtime_r(&time, &parts);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
        return std::string(text);
    };
    char duration[16];
    // The movie's duration is printed to three decimals, as the tool prints it; the photo's line
    // shows 0.000.
    std::snprintf(duration, sizeof duration, "%.3f", assets[1].durationSeconds);
    EXPECT_EQ(lines,
        photoID + "\tphoto\t" + dateOf(assets[0]) + "\t30x10\t0.000\t3\t" + assets[0].fileName + "\n" // EXIF 3: upside down
            + movieID + "\tvideo\t" + dateOf(assets[1]) + "\t48x64\t" + duration + "\t90\t" + assets[1].fileName + "\n");

    auto target = sandboxRoot() / "exported.mov";
    // Both "--opt value" and "--opt=value" are accepted; removing the target each round keeps the
    // second form from passing on the first form's file.
    for (auto form : { "--export '" + movieID + "' --output '" + target.string() + "'", "--export='" + movieID + "' --output='" + target.string() + "'" }) {
        SCOPED_TRACE(form);
        std::filesystem::remove(target);
        auto exported = runDuvikPhotos(home() + " " + form, errors());
        EXPECT_EQ(exported.status, 0) << exported.output;
        EXPECT_EQ(exported.output, "Exported " + assets[1].fileName + " to " + target.string() + "\n");
        EXPECT_EQ(fileBytes(target), fileBytes(assets[1].filePath()));
    }
    // An unknown identifier exits with 1, which keeps it apart from argument errors, which exit
    // with 2.
    auto unknown = runDuvikPhotos(home() + " --export nothing --output '" + (sandboxRoot() / "x").string() + "'", errors());
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.output, "duvik-photos: no asset with local identifier nothing\n");
}

// A listing or an export may run while the application imports: it only reads, so it neither
// cleans up (another process's unfinished import looks like a leftover) nor rebuilds.
TEST_F(DuvikPhotosTest, ListingAndExportingChangeNothingInTheLibrary)
{
    Phone::shared().privacyStore()->setAuthorizationStatus(PrivacyService::photoLibrary, AuthorizationStatus::authorized);
    auto photos = sandboxRoot() / "Photos";
    std::vector<std::filesystem::path> movies { Sandbox::temporaryDirectory() / "kept.mov", Sandbox::temporaryDirectory() / "gone.mov" };
    for (auto& movie : movies)
        ASSERT_TRUE(writeSmallMovie(movie, 64, 48, 4));
    std::vector<std::string> identifiers;
    ASSERT_TRUE(PhotoLibrary::shared()->performChangesAndWait([&] {
        for (auto& movie : movies) {
            auto request = AssetCreationRequest::creationRequestForAsset();
            request->addResource(AssetResourceType::video, URL::fileURL(movie), { true });
            identifiers.push_back(request->placeholderLocalIdentifier());
        }
    }));
    auto kept = *PhotoLibrary::shared()->fetchAsset(identifiers[0]);
    // Three leftovers are planted: a row whose original is gone, a stray file with no row, and a
    // dot-prefixed partial file. The snapshot comparison proves the tool touches none of them.
    std::filesystem::remove(PhotoLibrary::shared()->fetchAsset(identifiers[1])->filePath());
    std::filesystem::copy_file(kept.filePath(), photos / "stray.mov");
    writeFileBytes(photos / ".kept.jpg.a1b2c3", "half a photo");

    // A snapshot pairs the originals on disk with the file names in the catalog, so a change to
    // either one fails the comparison.
    auto snapshot = [&] { return std::make_pair(originalsIn(photos), catalogFileNames(photos / "Photos.sqlite")); };
    auto before = snapshot();
    auto listed = runDuvikPhotos(home(), errors());
    EXPECT_EQ(listed.status, 0);
    // Two assets were added, so the listing has exactly two lines and no library message.
    EXPECT_EQ(std::count(listed.output.begin(), listed.output.end(), '\n'), 2) << listed.output;
    EXPECT_EQ(listed.output.find("Photo library"), std::string::npos) << listed.output;
    auto exported = runDuvikPhotos(home() + " --export '" + kept.localIdentifier + "' --output '" + (sandboxRoot() / "out.mov").string() + "'", errors());
    EXPECT_EQ(exported.status, 0) << exported.output;
    EXPECT_EQ(snapshot(), before);

    // A catalog it cannot read is named, and left for the application to set aside and rebuild.
    auto damaged = std::string(5000, 'x');
    auto other = sandboxRoot() / "other home";
    std::filesystem::create_directories(other / "Photos");
    writeFileBytes(other / "Photos" / "Photos.sqlite", damaged);
    auto unreadable = runDuvikPhotos("--home '" + other.string() + "'", errors());
    EXPECT_EQ(unreadable.output, "Photo library: could not open the catalog: file is not a database\n");
    EXPECT_EQ(originalsIn(other / "Photos"), std::set<std::string> {});
    EXPECT_EQ(fileBytes(other / "Photos" / "Photos.sqlite"), damaged);
    // The tool does not set the damaged catalog aside, which is why no ".corrupt" copy may appear.
    EXPECT_FALSE(std::filesystem::exists(other / "Photos" / "Photos.sqlite.corrupt"));

    // A library nobody has saved to yet lists nothing, and is not given a catalog.
    std::filesystem::create_directories(sandboxRoot() / "new home" / "Photos");
    auto empty = runDuvikPhotos("--home '" + (sandboxRoot() / "new home").string() + "'", errors());
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.output, "");
    // Listing an empty library must not create a catalog file as a side effect.
    EXPECT_FALSE(std::filesystem::exists(sandboxRoot() / "new home" / "Photos" / "Photos.sqlite"));
}

TEST_F(DuvikPhotosTest, BadArgumentsAreNamedAndExitWithTwo)
{
    // Each case is one malformed command line paired with the exact single line it must print.
    struct Case {
        const char* arguments;
        const char* line;
    } cases[] = {
        { "--bogus", "duvik-photos: unknown argument --bogus\n" },
        { "list", "duvik-photos: unknown argument list\n" },
        { "--export", "duvik-photos: --export needs a value\n" },
        { "--home=", "duvik-photos: --home needs a value\n" },
        { "--export X", "duvik-photos: --export needs --output PATH\n" },
        { "--output=/tmp/x", "duvik-photos: --output needs --export ID\n" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        auto run = runDuvikPhotos(c.arguments, errors());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.output, c.line);
    }
}

}
}
