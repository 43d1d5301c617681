#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Photos/PhotoLibrary.hpp"
#include "Tests/Photos/PhotoTestSupport.hpp"
#include "Tests/Support/ChildProcess.hpp"
#include "Tests/Support/KitTest.hpp"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace kit::testing {
namespace {

class PhotoLibraryKillTest : public KitTest { };

// What a kill leaves, before anything reconciles it: every row's original is in the folder (a row
// is committed only after its file is in place), and the only files without a row are those of the
// one change cut short (its movie, maybe its photo, maybe the photo's temporary file).
void checkRawLibrary(const std::filesystem::path& photos, int imports)
{
    EXPECT_EQ(integrityCheck(photos / "Photos.sqlite"), "ok");
    auto rows = catalogFileNames(photos / "Photos.sqlite");
    auto files = originalsIn(photos);
    std::vector<std::string> withoutFile, withoutRow;
    std::set_difference(rows.begin(), rows.end(), files.begin(), files.end(), std::back_inserter(withoutFile));
    std::set_difference(files.begin(), files.end(), rows.begin(), rows.end(), std::back_inserter(withoutRow));
    EXPECT_TRUE(withoutFile.empty()) << "rows without their file, e.g. " << withoutFile.front();
    auto originals = std::count_if(withoutRow.begin(), withoutRow.end(), [](auto& name) { return !name.starts_with('.'); });
    EXPECT_LE(originals, 2) << "files without a row, e.g. " << withoutRow.front();
    auto movieRows = std::count_if(rows.begin(), rows.end(), [](auto& name) { return name.ends_with(".mov"); });
    EXPECT_GE(movieRows, imports) << "an import that was reported done has no row";
}

TEST_F(PhotoLibraryKillTest, AnImportKilledAtAnyMomentLeavesRowsOnlyForPlacedFilesAndTheNextOpenLosesNothing)
{
    auto movie = sandboxRoot() / "source.mov";
    ASSERT_TRUE(writeSmallMovie(movie, 64, 48, 4));
    std::random_device seed;
    auto seedValue = seed();
    SCOPED_TRACE("seed " + std::to_string(seedValue));
    std::mt19937 random(seedValue);
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        auto home = sandboxRoot() / ("home " + std::to_string(run));
        auto privacy = PrivacyStore::create(home / "Device" / "privacy.json");
        ASSERT_TRUE(privacy->setAuthorizationStatus(PrivacyService::photoLibrary, AuthorizationStatus::authorized));

        // Killed after a few whole imports and a random part of the next one.
        int imports = std::uniform_int_distribution(1, 4)(random);
        int imported = 0;
        {
            // The importing child (ImportingChild/ImportingChild.cpp).
            ChildProcess child({ PHOTOS_IMPORTING_CHILD, home.string(), movie.string() });
            std::optional<std::string> line;
            while (imported < imports && (line = child.readLine()) && line->starts_with("imported "))
                imported = std::stoi(line->substr(9));
            ASSERT_EQ(imported, imports) << line.value_or("the child printed nothing more");
            // Never a sleep to wait for something: the pause only picks the moment of the kill.
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution(0, 40000)(random)));
            child.killAndReap();
        }

        auto photos = home / "Photos";
        checkRawLibrary(photos, imports);
        // The killed child may have held the library's lock: the open must not wait for it.
        auto library = PhotoLibrary::open(photos);
        EXPECT_EQ(integrityCheck(photos / "Photos.sqlite"), "ok");
        std::set<std::string> rows;
        for (auto& asset : library->fetchAssets())
            rows.insert(asset.fileName);
        EXPECT_EQ(rows, originalsIn(photos));
        // Every import it reported is there; the one cut short is there whole or not at all, and
        // its movie is in the library or still in tmp/, never lost and never in both.
        size_t movies = 0;
        for (auto& asset : library->fetchAssets())
            movies += asset.mediaType == AssetMediaType::video;
        EXPECT_GE(movies, size_t(imports));
        EXPECT_GE(rows.size(), size_t(imports + imports / 3));
        size_t left = 0;
        for (auto& entry : std::filesystem::directory_iterator(home / "tmp"))
            left += entry.path().extension() == ".mov";
        EXPECT_LE(left, 1u);
    }
}

}
}
