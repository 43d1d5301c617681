/*
 * Checks, with no screen shown, how the settings presenter builds its items from a bundle's
 * information dictionary and how the router turns a store page into a write-review address. The
 * fixture writes the dictionary as JSON into the sandbox and wraps that folder in a Bundle. Each
 * case builds a fresh presenter over the bundle, calls makeItems, and reads details back by row
 * title through detailOf.
 */
#include "Classes/Presentation/Modules/Settings/SettingsInteractor.hpp"
#include "Classes/Presentation/Modules/Settings/SettingsPresenter.hpp"
#include "Classes/Presentation/Modules/Settings/SettingsRouter.hpp"
#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/FileManager.hpp"
#include "Tests/Support/KitTest.hpp"

using namespace kit;
using namespace kit::testing;

namespace {

class SettingsItemsTest : public KitTest {
protected:
    // A bundle whose information dictionary is the given JSON text.
    Bundle bundleWithInfo(const std::string& info)
    {
        // Every call reuses the same folder, so a later call replaces the Info.json of the one
        // before; the looped cases below rely on this.
        auto folder = sandboxRoot() / "Bundle";
        std::filesystem::create_directories(folder);
        // EXPECT rather than ASSERT, since an ASSERT cannot return from a function that returns a
        // Bundle; a failed write still yields a bundle, and the later checks fail on it.
        EXPECT_TRUE(FileManager::writeAtomically(folder / "Info.json", std::string_view(info)));
        return Bundle(folder);
    }
};

// Returns the detail of the first row, across all sections in order, whose title matches. The "(no
// row)" result differs from an empty detail, so a missing Support row fails the empty-string check
// instead of passing it.
std::string detailOf(const std::vector<SettingsSection>& items, const std::string& title)
{
    for (auto& section : items) {
        for (auto& row : section.list) {
            if (row.title == title)
                return row.detailTitle;
        }
    }
    return "(no row)";
}

}

TEST_F(SettingsItemsTest, MissingVersionOrBuildShowsAQuestionMarkEachOnItsOwn)
{
    struct Case {
        const char* info;
        const char* version;
        const char* build;
    };
    // Version and build fall back to "?" independently. The last case has both keys but with an
    // array and an object as values, and that counts as missing too.
    const Case cases[] = {
        { R"({ "CFBundleShortVersionString": "2.4", "CFBundleVersion": "77" })", "2.4", "77" },
        { R"({ "CFBundleVersion": "77" })", "?", "77" },
        { R"({ "CFBundleShortVersionString": "2.4" })", "2.4", "?" },
        { R"({ "CFBundleShortVersionString": ["2.4"], "CFBundleVersion": {} })", "?", "?" },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.info);
        Bundle bundle = bundleWithInfo(entry.info);
        // A null router is enough here, since only the items are read.
        SettingsPresenter presenter(std::make_shared<SettingsInteractor>(), nullptr, bundle);
        auto items = presenter.makeItems();
        EXPECT_EQ(detailOf(items, "Version"), entry.version);
        EXPECT_EQ(detailOf(items, "Build"), entry.build);
        EXPECT_EQ(detailOf(items, "Support"), "") << "no address configured";
    }
}

// An empty dictionary still gives four sections. Sections compare and hash by identity: two calls
// give equal row lists but unequal sections, while a copy keeps its id and matches in both
// equality and hash.
TEST_F(SettingsItemsTest, EverySectionIsNewAndEqualOnlyToItsCopies)
{
    Bundle bundle = bundleWithInfo("{}");
    SettingsPresenter presenter(std::make_shared<SettingsInteractor>(), nullptr, bundle);
    auto first = presenter.makeItems();
    auto second = presenter.makeItems();
    ASSERT_EQ(first.size(), 4u);
    EXPECT_NE(first[0], second[0]) << "same content, new identity";
    EXPECT_EQ(first[0].list, second[0].list);
    SettingsSection copy = first[0];
    EXPECT_EQ(copy, first[0]);
    EXPECT_EQ(std::hash<SettingsSection>()(copy), std::hash<SettingsSection>()(first[0]));
    EXPECT_NE(first[0].id, first[1].id);
}

// Any existing query is dropped whole and replaced by the action query, and a fragment survives
// after it. In the second case both "mt" and "ls" vanish. A string that does not parse, or an
// empty one, gives no URL.
TEST(SettingsRouterTest, TheWriteReviewAddressReplacesThePagesQuery)
{
    struct Case {
        const char* page;
        const char* review; // nullptr: nothing opens
    };
    const Case cases[] = {
        { "https://apps.example.com/app/duvik/id1", "https://apps.example.com/app/duvik/id1?action=write-review" },
        { "https://apps.example.com/app/duvik/id1?mt=8&ls=1", "https://apps.example.com/app/duvik/id1?action=write-review" },
        { "https://apps.example.com/app/duvik/id1?mt=8#reviews", "https://apps.example.com/app/duvik/id1?action=write-review#reviews" },
        { "not an address", nullptr },
        { "", nullptr },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.page);
        auto review = SettingsRouter::writeReviewURL(entry.page);
        if (entry.review) {
            // ASSERT, so a missing URL is never dereferenced on the next line.
            ASSERT_TRUE(review);
            EXPECT_EQ(review->absoluteString(), entry.review);
        } else {
            EXPECT_FALSE(review);
        }
    }
}
