#include "Classes/Capture/RecordingRecovery.hpp"
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/Foundation/URL.hpp"
#include "Kit/Photos/PhotoLibrary.hpp"
#include "Kit/Writer/AssetWriter.hpp"
#include "Kit/Writer/AssetWriterInput.hpp"
#include "Tests/Support/ChildProcess.hpp"
#include "Tests/Support/KitTest.hpp"
#include "Tests/Support/MovieProbe.hpp"
#include "Tests/Writer/WriterTestSupport.hpp"

#include <algorithm>
#include <fstream>
#include <future>
#include <iterator>
#include <random>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kit::testing {
namespace {

constexpr double frameSeconds = 1.0 / 30;

std::string contents(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

std::set<std::string> namesIn(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class RecordingRecoveryTest : public KitTest {
protected:
    RecordingRecoveryTest() { setPhotoAccess(AuthorizationStatus::authorized); }

    static void setPhotoAccess(AuthorizationStatus status) { Phone::shared().privacyStore()->setAuthorizationStatus(PrivacyService::photoLibrary, status); }
    std::filesystem::path tmp() const { return Sandbox::temporaryDirectory(); }

    // Runs the recording child in this sandbox until its media reaches `frames` frames, kills it
    // and returns how far its media got (0 when it never got there).
    int recordAndKill(Colour colour, int frames)
    {
        ChildProcess child({ RECOVERY_RECORDING_CHILD, sandboxRoot().string(), std::to_string(colour.red), std::to_string(colour.green),
            std::to_string(colour.blue) });
        if (!child.started())
            return 0;
        auto appended = [](const std::optional<std::string>& line) { return line && line->rfind("appended ", 0) == 0 ? std::stoi(line->substr(9)) : 0; };
        std::optional<std::string> line;
        do
            line = child.readLine();
        while (line && appended(line) < frames);
        child.killAndReap();
        return appended(line);
    }

    // A movie a finished recording left in tmp/ when its save was refused.
    void writeFinishedMovie(const std::filesystem::path& path)
    {
        auto writer = AssetWriter::create(URL::fileURL(path), AssetWriter::FileType::quickTimeMovie);
        auto video = AssetWriterInput::create(MediaType::video, videoSettings(160, 120));
        writer->add(video);
        ASSERT_TRUE(writer->startWriting());
        writer->startSessionAtSourceTime(MediaTime::zero());
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(appendWhenReady(*video, quadrantFrame(160, 120, { { 9, 9, 9 }, { 9, 9, 9 }, { 9, 9, 9 }, { 9, 9, 9 } }, MediaTime::make(i, 30))));
        ASSERT_TRUE(finishAndWait(*writer));
    }

    std::vector<std::string> recoveryLines() const
    {
        std::vector<std::string> lines;
        for (auto& line : consoleLines())
            if (line.rfind("Recording recovery: ", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    static RecordingRecovery::Report startAndWait()
    {
        auto done = std::make_shared<std::promise<RecordingRecovery::Report>>();
        RecordingRecovery::start([done](const RecordingRecovery::Report& report) { done->set_value(report); });
        auto future = done->get_future();
        if (future.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
            ADD_FAILURE() << "recovery did not finish";
            return {};
        }
        return future.get();
    }
};

TEST_F(RecordingRecoveryTest, TheNextStartBringsEveryKilledRecordingIntoTheLibraryAndTouchesNothingElse)
{
    // Three recordings killed at random moments, told apart by their top left colour.
    const Colour colours[] = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 } };
    auto seed = std::random_device {}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    int appended[3];
    for (int run = 0; run < 3; ++run) {
        int frames = std::uniform_int_distribution(40, 130)(random);
        appended[run] = recordAndKill(colours[run], frames);
        ASSERT_GE(appended[run], frames) << "run " << run << " stopped early";
    }
    auto killed = namesIn(tmp());
    ASSERT_EQ(killed.size(), 3u);
    // And what else may lie there: a note, a broken movie, a photo's moment of recording killed
    // with its process (as recoverable as any recording), the copy a finish killed midway left
    // beside its recording, and a photo's moment that another process is still recording.
    std::ofstream(tmp() / "notes.txt") << "not a movie";
    std::ofstream(tmp() / "BROKEN.MOV") << "not a movie either";
    std::filesystem::copy_file(tmp() / *killed.begin(), tmp() / "KILLED.photo.MOV");
    std::ofstream(tmp() / ("." + *killed.begin() + ".finishing")) << "half a movie";
    std::ofstream(tmp() / "LIVE.photo.MOV") << "being written";
    int live = ::open((tmp() / "LIVE.photo.MOV").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(live, LOCK_EX | LOCK_NB), 0);

    auto report = startAndWait();
    ::close(live);

    ASSERT_EQ(report.recovered.size(), 3u) << report.consoleLine;
    EXPECT_EQ(std::set<std::string>(report.recovered.begin(), report.recovered.end()), killed);
    ASSERT_EQ(recoveryLines().size(), 1u);
    EXPECT_EQ(recoveryLines()[0], report.consoleLine);
    // Leftovers are named once, as they go, by name.
    auto line = report.consoleLine;
    auto removed = line.substr(line.find("; removed ") + 10);
    EXPECT_EQ(line.substr(0, line.find("; removed ")),
        "Recording recovery: recovered " + report.recovered[0] + ", " + report.recovered[1] + ", " + report.recovered[2] + " into the photo library");
    for (auto leftover : { "BROKEN.MOV (not a movie)", "KILLED.photo.MOV (a photo's moment of recording)" })
        EXPECT_NE(removed.find(leftover), std::string::npos) << leftover;
    EXPECT_NE(removed.find("." + *killed.begin() + ".finishing (the copy of a finish that was cut short)"), std::string::npos);
    EXPECT_EQ(report.removed.size(), 3u);
    EXPECT_EQ(namesIn(tmp()), (std::set<std::string> { "LIVE.photo.MOV", "notes.txt" }));

    auto assets = PhotoLibrary::shared()->fetchAssets();
    ASSERT_EQ(assets.size(), 3u);
    std::set<int> runsFound;
    for (const auto& asset : assets) {
        SCOPED_TRACE(asset.fileName);
        EXPECT_EQ(asset.mediaType, AssetMediaType::video);
        std::string error;
        auto movie = probeMovie(asset.filePath(), &error);
        ASSERT_TRUE(movie) << error;
        ASSERT_TRUE(movie->video() && movie->audio());
        EXPECT_FALSE(movie->hasBox("moof"));
        EXPECT_EQ(movie->video()->decodeErrors, 0);
        EXPECT_EQ(movie->audio()->decodeErrors, 0);
        EXPECT_EQ(movie->video()->decodedFrames, movie->video()->packets);
        int run = 0;
        while (run < 3 && distance(movie->firstFrameQuadrants[0], bt709(colours[run].red, colours[run].green, colours[run].blue)) > 20)
            ++run;
        ASSERT_LT(run, 3) << "a picture no run recorded";
        runsFound.insert(run);
        // What a player shows: every decoded frame for a thirtieth of a second from the start.
        double decoded = movie->video()->startSeconds + movie->video()->decodedFrames * frameSeconds;
        // The header gives the longer track: on a busy machine the video encoder's lookahead
        // leaves the sound a few frames ahead of the picture at the moment of the kill, and
        // every whole fragment of either is kept. A track's length in the header also counts
        // the last sample's whole duration (a frame, or an AAC packet and its padding), so it
        // may run up to a few hundredths of a second past the last decoded sample.
        ASSERT_TRUE(movie->headerDurationSeconds);
        double longer = std::max(decoded, movie->audio()->endSeconds);
        EXPECT_GE(*movie->headerDurationSeconds, longer - 0.002);
        EXPECT_LE(*movie->headerDurationSeconds, longer + 2 * frameSeconds);
        EXPECT_NEAR(asset.durationSeconds, *movie->headerDurationSeconds, 0.001);
        EXPECT_LE(appended[run] * frameSeconds - decoded, 1.0) << "run " << run;
        EXPECT_NEAR(movie->video()->startSeconds, frameSeconds, 0.002); // the first frame only starts the timeline
        EXPECT_NEAR(movie->audio()->startSeconds, 0, 0.002);
    }
    EXPECT_EQ(runsFound.size(), 3u);

    // Nothing is left to recover, nor to name again; a photo's moment whose process has gone goes.
    std::filesystem::remove(tmp() / "LIVE.photo.MOV");
    auto again = RecordingRecovery::recoverMovies(tmp());
    EXPECT_TRUE(again.consoleLine.empty()) << again.consoleLine;
}

TEST_F(RecordingRecoveryTest, WithoutPhotoAccessTheMovieWaitsUnfinishedForAStartWithAccess)
{
    // Limited access keeps the movie out, as it does a recording's own save.
    for (auto refused : { AuthorizationStatus::denied, AuthorizationStatus::restricted, AuthorizationStatus::limited }) {
        SCOPED_TRACE(int(refused));
        setPhotoAccess(refused);
        ASSERT_GE(recordAndKill({ 255, 0, 0 }, 40), 40);
        auto names = namesIn(tmp());
        ASSERT_EQ(names.size(), 1u);
        auto name = *names.begin();
        auto killed = contents(tmp() / name);

        auto report = RecordingRecovery::recoverMovies(tmp());

        EXPECT_EQ(report.waitingAccess, std::vector<std::string> { name });
        EXPECT_EQ(report.consoleLine, "Recording recovery: " + name + " left in tmp/ until the photo library may be used");
        EXPECT_EQ(contents(tmp() / name), killed);

        setPhotoAccess(AuthorizationStatus::authorized);
        report = RecordingRecovery::recoverMovies(tmp());
        EXPECT_EQ(report.recovered, std::vector<std::string> { name });
        EXPECT_TRUE(namesIn(tmp()).empty());
    }
    EXPECT_EQ(PhotoLibrary::shared()->fetchAssets().size(), 3u);
}

// A finished movie's save asked already: it never asks again, and waits named, without access.
TEST_F(RecordingRecoveryTest, AStartAsksOnlyForUnfinishedMoviesAndPrintsNothingWithNothingToRecover)
{
    setPhotoAccess(AuthorizationStatus::notDetermined);
    std::ofstream(tmp() / "notes.txt") << "not a movie";

    auto report = startAndWait();

    EXPECT_TRUE(report.consoleLine.empty());
    EXPECT_TRUE(recoveryLines().empty());
    EXPECT_EQ(PhotoLibrary::authorizationStatus(), AuthorizationStatus::notDetermined);

    writeFinishedMovie(tmp() / "SAVE-REFUSED.MOV");
    report = startAndWait();

    EXPECT_EQ(report.consoleLine, "Recording recovery: SAVE-REFUSED.MOV left in tmp/ until the photo library may be used");
    EXPECT_EQ(PhotoLibrary::authorizationStatus(), AuthorizationStatus::notDetermined);
    EXPECT_EQ(namesIn(tmp()), (std::set<std::string> { "SAVE-REFUSED.MOV", "notes.txt" }));
}

// Movies whose save was refused wait in tmp/ as long as access is refused (limited included), are
// named at every start, and go to the library, whole, once it may take them. Given names, only
// those movies are looked at: never a recording the running application is still saving.
TEST_F(RecordingRecoveryTest, AMovieWhoseSaveWasRefusedGoesToTheLibraryOnceAccessIsGiven)
{
    writeFinishedMovie(tmp() / "REFUSED-1.MOV");
    writeFinishedMovie(tmp() / "REFUSED-2.MOV");
    auto bytes = contents(tmp() / "REFUSED-1.MOV");
    for (auto refused : { AuthorizationStatus::denied, AuthorizationStatus::limited }) {
        setPhotoAccess(refused);
        auto report = RecordingRecovery::recoverMovies(tmp());
        EXPECT_EQ(report.waitingAccess, (std::vector<std::string> { "REFUSED-1.MOV", "REFUSED-2.MOV" }));
        EXPECT_EQ(report.consoleLine, "Recording recovery: REFUSED-1.MOV, REFUSED-2.MOV left in tmp/ until the photo library may be used");
    }

    setPhotoAccess(AuthorizationStatus::authorized);
    auto report = RecordingRecovery::recoverMovies(tmp(), std::set<std::string> { "REFUSED-1.MOV" });

    EXPECT_EQ(report.saved, std::vector<std::string> { "REFUSED-1.MOV" });
    EXPECT_EQ(report.consoleLine, "Recording recovery: saved REFUSED-1.MOV, which waited in tmp/, into the photo library");
    EXPECT_EQ(namesIn(tmp()), std::set<std::string> { "REFUSED-2.MOV" });
    auto assets = PhotoLibrary::shared()->fetchAssets();
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(contents(assets[0].filePath()), bytes);
}

}
}
