/*
 * Checks FileManager on the fixture's sandbox folder: atomic writes that leave no temporary file,
 * moves and copies that refuse to overwrite, folder creation, listing, copying and removal, and
 * the error text each failure fills in. The last test sets a simulated volume limit, which atomic
 * writes are held to and use up as they succeed, then clears it so later tests see the real disk.
 */
#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Foundation/Volume.hpp"
#include "Tests/Support/KitTest.hpp"

#include <sys/stat.h>

namespace {

using FileManagerTest = kit::testing::KitTest;
using kit::FileManager;

TEST_F(FileManagerTest, WriteAtomicallyReplacesTheFileAndLeavesNoTemporaryBehind)
{
    auto file = sandboxRoot() / "thumbnail.png";
    ASSERT_TRUE(FileManager::writeAtomically(file, std::string_view("first")));
    ASSERT_TRUE(FileManager::writeAtomically(file, std::string_view("second, longer")));
    EXPECT_EQ(FileManager::contentsOfFile(file), "second, longer");
    // "second, longer" is 14 bytes, so the second write replaced the first rather than adding to
    // it.
    EXPECT_EQ(FileManager::fileSize(file), 14u);
    auto entries = FileManager::contentsOfDirectory(sandboxRoot());
    ASSERT_TRUE(entries);
    // The sandbox holds only the file itself: no temporary survived either write.
    EXPECT_EQ(*entries, std::vector<std::filesystem::path> { file });

    std::string error;
    // The parent folder is missing, so the write fails and fills the optional error string.
    EXPECT_FALSE(FileManager::writeAtomically(sandboxRoot() / "missing" / "x", std::string_view("x"), &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(FileManagerTest, MoveAndCopyRefuseAnExistingDestination)
{
    auto a = sandboxRoot() / "a.MOV";
    auto b = sandboxRoot() / "b.MOV";
    ASSERT_TRUE(FileManager::writeAtomically(a, std::string_view("movie a")));
    ASSERT_TRUE(FileManager::writeAtomically(b, std::string_view("movie b")));

    std::string error;
    // Moving onto an existing file fails and names the cause; the copy fails too, and b keeps its
    // bytes.
    EXPECT_FALSE(FileManager::moveItem(a, b, &error));
    EXPECT_NE(error.find("exists"), std::string::npos) << error;
    EXPECT_FALSE(FileManager::copyItem(a, b));
    EXPECT_EQ(FileManager::contentsOfFile(b), "movie b");

    auto c = sandboxRoot() / "c.MOV";
    EXPECT_TRUE(FileManager::copyItem(a, c));
    EXPECT_EQ(FileManager::contentsOfFile(c), "movie a");
    auto d = sandboxRoot() / "d.MOV";
    EXPECT_TRUE(FileManager::moveItem(a, d));
    EXPECT_FALSE(FileManager::fileExists(a));
    EXPECT_EQ(FileManager::contentsOfFile(d), "movie a");
    // a is gone after the move, so moving it again fails.
    EXPECT_FALSE(FileManager::moveItem(a, sandboxRoot() / "e.MOV", &error));
}

TEST_F(FileManagerTest, FoldersAreCreatedListedCopiedAndRemoved)
{
    auto nested = sandboxRoot() / "x" / "y" / "z";
    // With false the missing parents x and y are not made, so creation fails; the default makes
    // the whole chain.
    EXPECT_FALSE(FileManager::createDirectory(nested, false));
    EXPECT_TRUE(FileManager::createDirectory(nested));
    EXPECT_TRUE(FileManager::createDirectory(nested)); // already there is fine
    EXPECT_TRUE(FileManager::isDirectory(nested));
    ASSERT_TRUE(FileManager::writeAtomically(nested / "f", std::string_view("1")));

    // Copying a folder copies its whole tree.
    EXPECT_TRUE(FileManager::copyItem(sandboxRoot() / "x", sandboxRoot() / "copy"));
    EXPECT_EQ(FileManager::contentsOfFile(sandboxRoot() / "copy" / "y" / "z" / "f"), "1");

    auto listing = FileManager::contentsOfDirectory(sandboxRoot());
    ASSERT_TRUE(listing);
    // The comparison is order-sensitive: the listing comes back as full paths, copy before x.
    EXPECT_EQ(*listing, (std::vector<std::filesystem::path> { sandboxRoot() / "copy", sandboxRoot() / "x" }));
    // A missing folder gives no listing at all rather than an empty one.
    EXPECT_FALSE(FileManager::contentsOfDirectory(sandboxRoot() / "missing"));

    // Removal takes the folder with everything in it; removing it again fails with error text.
    EXPECT_TRUE(FileManager::removeItem(sandboxRoot() / "x"));
    EXPECT_FALSE(FileManager::fileExists(sandboxRoot() / "x"));
    std::string error;
    EXPECT_FALSE(FileManager::removeItem(sandboxRoot() / "x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(FileManager::fileSize(sandboxRoot() / "x"), std::nullopt);
    EXPECT_FALSE(FileManager::createDirectory(sandboxRoot() / "copy" / "y" / "z" / "f")); // a file is in the way
}

}

namespace {

// A limited disk is full for a write that does not fit, as a real one is: the write fails whole
// with ENOSPC, the file keeps what it had, and no temporary is left; what fits takes its bytes.
TEST_F(FileManagerTest, AWriteBeyondTheVolumesLimitFailsWholeAndKeepsTheFile)
{
    auto file = sandboxRoot() / "defaults.json";
    // The existing file holds 8 bytes.
    ASSERT_TRUE(FileManager::writeAtomically(file, std::string_view("{\"a\": 1}")));
    // With a 10-byte limit the reported capacity is exactly the limit.
    kit::Volume::setSimulatedLimit(10);
    auto available = kit::Volume::availableCapacity(sandboxRoot());
    EXPECT_EQ(available, 10u);

    std::string error;
    // 16 bytes do not fit in 10, so the write fails whole with the system's no-space text and the
    // old 8 bytes stay.
    EXPECT_FALSE(FileManager::writeAtomically(file, std::string_view("{\"a\": 1, \"b\": 2}"), &error));
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    EXPECT_EQ(FileManager::contentsOfFile(file), "{\"a\": 1}");
    EXPECT_EQ(FileManager::contentsOfDirectory(sandboxRoot()), std::vector<std::filesystem::path> { file });
    // A failed write uses none of the limit.
    EXPECT_EQ(kit::Volume::simulatedLimit(), 10u);

    // 8 bytes fit, and the limit drops from 10 to 2.
    EXPECT_TRUE(FileManager::writeAtomically(file, std::string_view("{\"c\": 3}")));
    EXPECT_EQ(kit::Volume::simulatedLimit(), 2u);
    // Clearing the limit returns to the real volume, and a path whose folders do not exist yet
    // still gets an answer.
    kit::Volume::setSimulatedLimit(std::nullopt);
    EXPECT_GT(kit::Volume::availableCapacity(sandboxRoot() / "not yet made" / "file"), 10u);
}

}
