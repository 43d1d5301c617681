/*
 * Runs the duvik programs as separate processes against a scratch folder of wrong inputs and
 * checks how they turn them away. DoorTest builds the folder in SetUp, hands out paths inside it,
 * snapshots its whole tree with contents(), and deletes it in TearDown, so each test starts from
 * the same files. The rejection test compares the tree before and after every run to prove a
 * refused program creates nothing. The other tests check that a good home is made, that help exits
 * 0 without making one, and that duvik-avsync explains a movie with no pattern.
 */
#include "Kit/Foundation/URL.hpp"
#include "Kit/Writer/AssetWriter.hpp"
#include "Kit/Writer/AssetWriterInput.hpp"
#include "Tests/Support/ProgramRun.hpp"
#include "Tests/Writer/WriterTestSupport.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include <stdlib.h>

namespace kit::testing {
namespace {

// Two seconds of four still quadrants and a steady tone: picture and sound, and no flash in them.
bool writePlainMovie(const std::filesystem::path& path)
{
    // Both inputs are added before startWriting, and a false from it ends the helper before any
    // session starts.
    auto writer = AssetWriter::create(URL::fileURL(path), AssetWriter::FileType::quickTimeMovie);
    auto video = AssetWriterInput::create(MediaType::video, videoSettings(160, 120));
    auto audio = AssetWriterInput::create(MediaType::audio, audioSettings());
    writer->add(video);
    writer->add(audio);
    if (!writer->startWriting())
        return false;
    writer->startSessionAtSourceTime(MediaTime::zero());
    // All four quadrants share one grey, so no frame differs from the next and nothing can read as
    // a flash.
    const Quadrants grey { { 90, 90, 90 }, { 90, 90, 90 }, { 90, 90, 90 }, { 90, 90, 90 } };
    for (int frame = 0; frame < 60; ++frame) {
        // 60 frames at a timescale of 30 make the two seconds; 1470 is 44100 divided by 30, the
        // same rate as the picture.
        auto time = MediaTime::make(frame, 30);
        // Each frame and its tone buffer share one time; the first failed append gives up, and the
        // caller's ASSERT rejects the unfinished file.
        if (!appendWhenReady(*video, quadrantFrame(160, 120, grey, time)) || !appendWhenReady(*audio, toneBuffer(44100, 2, 1470, time)))
            return false;
    }
    return finishAndWait(*writer);
}

// A fresh folder of files that are not what the programs want, removed afterwards.
class DoorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern sits in a
        // writable string and reaches folder only after it succeeds.
        std::string pattern = (std::filesystem::temp_directory_path() / "duvik-door-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        folder = pattern;
        // A plain file where a home folder is expected.
        std::ofstream(folder / "afile") << "a file, not a folder\n";
        std::ofstream(folder / "notes.txt") << "Shopping: milk, eggs, a new camera.\n";
        // 64 KiB from a generator seeded with 7, so the noise is the same on every run.
        std::string noise(64 * 1024, '\0');
        std::mt19937 bytes(7);
        for (auto& byte : noise)
            byte = char(bytes());
        std::ofstream(folder / "noise.bin", std::ios::binary) << noise;
        // The same noise under a .mov name, so a movie must be recognised by content, not by its
        // extension.
        std::ofstream(folder / "noise.mov", std::ios::binary) << noise;
        std::ofstream(folder / "phone.json") << "{ \"name\": \"phone\" }\n";
        // broken.script names a step that does not exist; short.script only waits, giving a
        // program that gets past the checks a quick way to end.
        std::ofstream(folder / "broken.script") << "fly away\n";
        std::ofstream(folder / "short.script") << "wait 0.1\n";
    }
    void TearDown() override
    {
        // Errors are swallowed so a cleanup failure cannot fail a test that already passed.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string path(const std::string& name) const { return (folder / name).string(); }

    // Every path beneath folder, at any depth, as one set, so two snapshots are equal only when
    // nothing was added or removed.
    std::set<std::string> contents() const
    {
        std::set<std::string> found;
        for (auto& entry : std::filesystem::recursive_directory_iterator(folder))
            found.insert(entry.path().string());
        return found;
    }

    std::filesystem::path folder;
};

}

// Each bad thing a program is handed is one line naming it, exit 2, before anything starts: no
// home, library, movie or folder is made, a home that was missing stays missing. /sys stands for
// a place nobody may write, root included.
TEST_F(DoorTest, WhatCannotBeUsedIsOneLineAndExitTwoWithNothingCreated)
{
    const std::string unwritable = "/sys/duvik-door-home";
    struct Case {
        std::vector<std::string> command;
        std::string line; // the whole line, or its start where the system's words may vary
        // Marks the case whose error line is followed by the usage text, three lines in all
        // instead of one.
        bool usageFollows = false;
    } cases[] = {
        { { DUVIK_APP, "--home", path("afile") }, "duvik: --home " + path("afile") + ": is a file, not a folder" },
        { { "DUVIK_HOME=" + path("afile"), DUVIK_APP }, "duvik: the home " + path("afile") + ": is a file, not a folder" },
        { { DUVIK_APP, "--home", path("afile/home") }, "duvik: --home " + path("afile/home") + ": cannot be created (Not a directory)" },
        { { DUVIK_APP, "--home", unwritable }, "duvik: --home " + unwritable + ": cannot be created (" },
        { { DUVIK_APP, "--home", "/sys" }, "duvik: --home /sys: cannot be written (" },
        { { DUVIK_APP, "--home", path("home"), "--camera", path("notes.txt") }, "duvik: --camera " + path("notes.txt") + ": not a movie (FFmpeg recognises no format in its content)" },
        { { DUVIK_APP, "--home", path("home"), "--camera", path("noise.bin") }, "duvik: --camera " + path("noise.bin") + ": not a movie (FFmpeg recognises no format in its content)" },
        { { DUVIK_APP, "--home", path("home"), "--camera", path("noise.mov") }, "duvik: --camera " + path("noise.mov") + ": not a movie (FFmpeg recognises no format in its content)" },
        { { DUVIK_APP, "--home", path("home"), "--device-profile", path("phone.json") }, "duvik: --device-profile " + path("phone.json") + ": not a device profile (" },
        { { DUVIK_APP, "--home", path("home"), "--device-profile", path("absent.json") }, "duvik: --device-profile " + path("absent.json") + ": not a device profile (" },
        { { DUVIK_APP, "--home", path("home"), "--script", path("broken.script") }, "duvik: " + path("broken.script") + ": line 1: fly away: unknown step fly" },
        { { DUVIK_RECORD, "--home", path("afile") }, "duvik-record: --home " + path("afile") + ": is a file, not a folder" },
        { { DUVIK_RECORD, "--home", unwritable }, "duvik-record: --home " + unwritable + ": cannot be created (" },
        { { DUVIK_RECORD, "--home", path("home"), "--device-profile", path("phone.json") }, "duvik-record: --device-profile " + path("phone.json") + ": not a device profile (" },
        { { DUVIK_RECORD, "--home", path("home"), "--seconds", "0" }, "duvik-record: --seconds 0: not a number of seconds above 0 and up to 3600", true },
        { { DUVIK_PHOTOS, "--home", path("home") }, "duvik-photos: --home " + path("home") + ": no such folder" },
        { { DUVIK_PHOTOS, "--home", folder.string() }, "duvik-photos: --home " + folder.string() + ": no photo library in it (no Photos folder)" },
        { { "DUVIK_HOME=" + path("home"), DUVIK_PHOTOS }, "duvik-photos: the home " + path("home") + ": no such folder" },
    };
    auto before = contents();
    // Each case is copied, so the arguments appended below never leak back into the table.
    for (auto command : cases) {
        // Should a check let it through, duvik runs a short script and duvik-record a short take
        // into the folder, so the test ends and the folder shows it.
        if (command.command.back() != path("broken.script") && std::find(command.command.begin(), command.command.end(), DUVIK_APP) != command.command.end())
            command.command.insert(command.command.end(), { "--headless", "--script", path("short.script") });
        // Every duvik-record run except the --seconds 0 case gets a half-second take aimed into
        // the folder, which the tree check would catch.
        if (std::find(command.command.begin(), command.command.end(), DUVIK_RECORD) != command.command.end() && command.command.back() != "0")
            command.command.insert(command.command.end(), { "--seconds", "0.5", "--output", path("take.mov") });
        // The trace puts the full command line into any failure message.
        SCOPED_TRACE(joinedLines(command.command));
        auto result = ProgramRun::run(command.command);
        EXPECT_EQ(result.status, 2) << result.joined();
        ASSERT_FALSE(result.lines.empty());
        // starts_with lets cases whose line ends in the system's own error words match only the
        // part before them.
        EXPECT_TRUE(result.lines.front().starts_with(command.line)) << result.lines.front();
        auto expectedLines = command.usageFollows ? 3u : 1u;
        EXPECT_EQ(result.lines.size(), expectedLines) << result.joined();
        // Compared after every case, so a program that wrote a home, a take or a library fails
        // here and not in some later case.
        EXPECT_EQ(contents(), before);
        EXPECT_FALSE(std::filesystem::exists(unwritable));
    }
}

// The same check lets a good home through, and makes it when it is missing.
TEST_F(DoorTest, AMissingHomeThatCanBeMadeIsMade)
{
    // Neither new nor home exists, so the program must create both levels.
    auto home = folder / "new" / "home";
    auto result = ProgramRun::run({ DUVIK_APP, "--headless", "--home", home.string(), "--script", path("short.script") });
    EXPECT_EQ(result.status, 0) << result.joined();
    // Library/Preferences inside the home shows it was set up, not just made as an empty folder.
    EXPECT_TRUE(std::filesystem::is_directory(home / "Library" / "Preferences"));
}

TEST_F(DoorTest, HelpPrintsTheUsageAndExitsZeroOnEveryProgram)
{
    // Each program paired with the start of its usage line, including duvik-avsync and
    // duvik-flash-click, which the rejection test never runs.
    const std::pair<const char*, std::string> programs[] = {
        { DUVIK_APP, "usage: duvik " },
        { DUVIK_RECORD, "usage: duvik-record " },
        { DUVIK_PHOTOS, "usage: duvik-photos " },
        { DUVIK_AVSYNC, "usage: duvik-avsync " },
        { DUVIK_FLASH_CLICK, "usage: duvik-flash-click " },
    };
    for (auto& [program, usage] : programs) {
        for (const char* flag : { "--help", "-h" }) {
            SCOPED_TRACE(std::string(program) + " " + flag);
            // DUVIK_HOME names a missing folder; the exists check below shows help returns before
            // any home is made.
            auto result = ProgramRun::run({ "DUVIK_HOME=" + path("home"), program, flag });
            EXPECT_EQ(result.status, 0) << result.joined();
            ASSERT_FALSE(result.lines.empty());
            EXPECT_TRUE(result.lines.front().starts_with(usage)) << result.joined();
            EXPECT_FALSE(std::filesystem::exists(folder / "home"));
        }
    }
}

// A movie of anything but the strobe and the clicker: duvik-avsync says it holds no pattern and how
// to record one.
TEST_F(DoorTest, AVSyncSaysHowToRecordAMovieWithThePattern)
{
    auto movie = path("plain.mov");
    // If the writer fails there is nothing to analyse, so the test stops here.
    ASSERT_TRUE(writePlainMovie(movie));

    auto result = ProgramRun::run({ DUVIK_AVSYNC, movie });
    // Status 1, not the 2 of the argument checks above: the movie is read, it just holds no
    // pattern.
    EXPECT_EQ(result.status, 1);
    ASSERT_FALSE(result.lines.empty());
    // The hint is taken from the last line, so other output may come before it.
    auto& hint = result.lines.back();
    // The flash count must be 0; the text after it is left open, and only the closing advice is
    // pinned.
    EXPECT_TRUE(hint.starts_with("duvik-avsync: " + movie + " holds no flash-and-click pattern (0 flashes, ")) << result.joined();
    EXPECT_TRUE(hint.ends_with("; record one with duvik-record --flash-click")) << hint;
}

}
