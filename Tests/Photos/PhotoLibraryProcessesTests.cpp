#include "Kit/Device/PrivacyStore.hpp"
#include "Tests/Photos/PhotoTestSupport.hpp"
#include "Tests/Support/ChildProcess.hpp"
#include "Tests/Support/KitTest.hpp"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace kit::testing {
namespace {

class PhotoLibraryProcessesTest : public KitTest { };

// The lines of duvik-photos listings, one listing after another: the file names each listed, and
// every line that is no asset line (a clean-up the listing must not do, an error).
class Listings {
public:
    static constexpr std::string_view end = "end of listing";

    Listings(std::filesystem::path photos)
        : m_photos(std::move(photos))
    {
    }

    void add(const std::string& line, std::vector<std::string>& faults)
    {
        if (line == end)
            return finish(faults);
        // Identifier, type, date, size, duration, orientation, file name.
        if (std::count(line.begin(), line.end(), '\t') == 6)
            m_fileNames.push_back(line.substr(line.rfind('\t') + 1));
        else
            faults.push_back("duvik-photos: " + line);
    }
    size_t count() const { return m_count; }
    const std::vector<std::string>& last() const { return m_last; }

private:
    // A listing taken while others import never shows fewer assets than the one before (none is
    // ever removed), and only assets whose original is in the folder (a row lands after its file).
    void finish(std::vector<std::string>& faults)
    {
        if (m_fileNames.size() < m_last.size())
            faults.push_back("a listing shrank from " + std::to_string(m_last.size()) + " to " + std::to_string(m_fileNames.size()) + " assets");
        for (auto& name : m_fileNames) {
            if (!std::filesystem::exists(m_photos / name))
                faults.push_back("listed without its original: " + name);
        }
        m_last = std::move(m_fileNames);
        m_fileNames.clear();
        ++m_count;
    }

    const std::filesystem::path m_photos;
    std::vector<std::string> m_fileNames; // of the listing being read
    std::vector<std::string> m_last;      // of the last whole listing
    size_t m_count = 0;
};

// Hands each line the child has printed by now to `take`; waits a few milliseconds at most.
void readAvailable(ChildProcess& child, const std::function<void(const std::string&)>& take)
{
    // readLine rounds its deadline down to whole milliseconds: 0 would read nothing.
    while (auto line = child.readLine(std::chrono::milliseconds(5)))
        take(*line);
}

TEST_F(PhotoLibraryProcessesTest, ThreeImportersAndAListerShareOneLibraryAndEveryAssetLands)
{
    constexpr int importers = 3, imports = 30;
    // A movie each time and a photo every third time.
    constexpr size_t assetsSaved = importers * (imports + imports / 3);
    auto movie = sandboxRoot() / "source.mov";
    ASSERT_TRUE(writeSmallMovie(movie, 64, 48, 4));
    auto home = sandboxRoot() / "one home";
    auto photos = home / "Photos";
    ASSERT_TRUE(PrivacyStore::create(home / "Device" / "privacy.json")->setAuthorizationStatus(PrivacyService::photoLibrary, AuthorizationStatus::authorized));

    // Each child (ImportingChild/ImportingChild.cpp) opens the library anew for every import, so
    // openings that reconcile run while the others are mid-import.
    std::vector<std::unique_ptr<ChildProcess>> children;
    for (int i = 0; i < importers; ++i)
        children.push_back(std::make_unique<ChildProcess>(std::vector<std::string> { PHOTOS_IMPORTING_CHILD, home.string(), movie.string(), std::to_string(imports) }));
    // duvik-photos refuses a home without a photo library, as it must: the lister starts once the
    // first importer has made one.
    auto made = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(photos / "Photos.sqlite") && std::chrono::steady_clock::now() < made)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto stop = sandboxRoot() / "stop listing";
    ChildProcess lister({ "/bin/sh", "-c", "while [ ! -e \"$1\" ]; do \"$2\" --home \"$3\" 2>&1; echo \"$4\"; done", "sh", stop.string(), DUVIK_PHOTOS, home.string(), std::string(Listings::end) });

    std::vector<int> imported(importers, 0);
    std::vector<std::string> faults;
    Listings listings(photos);
    auto allImported = [&] { return std::all_of(imported.begin(), imported.end(), [](int n) { return n == imports; }); };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!allImported() && faults.empty() && std::chrono::steady_clock::now() < deadline) {
        for (int i = 0; i < importers; ++i) {
            readAvailable(*children[i], [&](const std::string& line) {
                if (line.starts_with("imported "))
                    imported[i] = std::stoi(line.substr(9));
                else
                    faults.push_back("importer " + std::to_string(i) + ": " + line);
            });
        }
        readAvailable(lister, [&](const std::string& line) { listings.add(line, faults); });
    }
    auto listedWhileImporting = listings.count();
    writeFileBytes(stop, "");
    while (auto line = lister.readLine())
        listings.add(*line, faults);
    EXPECT_EQ(lister.waitForExit(), 0);
    for (auto& child : children) {
        // The destructor kills one that has not finished.
        if (allImported()) {
            EXPECT_EQ(child->waitForExit(), 0);
        }
        readAvailable(*child, [&](const std::string& line) {
            if (!line.starts_with("imported "))
                faults.push_back("importer: " + line);
        });
    }
    RecordProperty("listingsWhileImporting", int(listedWhileImporting));
    SCOPED_TRACE(std::to_string(listedWhileImporting) + " listings while importing");
    EXPECT_TRUE(allImported()) << "imports done: " << imported[0] << ", " << imported[1] << ", " << imported[2];
    for (auto& fault : faults)
        ADD_FAILURE() << fault;

    // The catalog and the folder as the processes left them, before any open reconciles them.
    EXPECT_EQ(integrityCheck(photos / "Photos.sqlite"), "ok");
    auto rows = catalogFileNames(photos / "Photos.sqlite");
    EXPECT_EQ(rows.size(), assetsSaved);
    EXPECT_EQ(rows, originalsIn(photos));
    EXPECT_EQ(std::set<std::string>(listings.last().begin(), listings.last().end()), rows);
    for (auto& entry : std::filesystem::directory_iterator(home / "tmp"))
        ADD_FAILURE() << "left in tmp/: " << entry.path().filename();
}

}
}
