#include "Tests/Writer/WriterTest.hpp"

#include <csignal>
#include <cstdio>
#include <cstring>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kit::testing {
namespace {

// The recording child (RecordingChild/RecordingChild.cpp), started with fork and exec, its
// standard output read through a pipe.
class Child {
public:
    // `fileSizeLimit`: bytes the child may write to a file (0: no limit); it ignores SIGXFSZ
    // so that a write past the limit fails instead of killing it.
    Child(const char* mode, const std::filesystem::path& path, rlim_t fileSizeLimit = 0)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        std::string pathText = path.string();
        char* argv[] = { const_cast<char*>(WRITER_RECORDING_CHILD), const_cast<char*>(mode), pathText.data(), nullptr };
        m_pid = fork();
        if (m_pid == 0) {
            // Only async-signal-safe calls between fork and exec.
            if (fileSizeLimit) {
                rlimit limit { fileSizeLimit, fileSizeLimit };
                setrlimit(RLIMIT_FSIZE, &limit);
                signal(SIGXFSZ, SIG_IGN);
            }
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            execv(argv[0], argv);
            _exit(127);
        }
        close(fds[1]);
        m_output = fds[0];
    }
    ~Child()
    {
        if (m_pid > 0 && !m_reaped) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0)
            close(m_output);
    }

    bool started() const { return m_pid > 0 && m_output >= 0; }

    // The next line the child printed; nothing at its end or when the deadline passes.
    std::optional<std::string> readLine(std::chrono::seconds timeout = std::chrono::seconds(60))
    {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            if (auto end = m_buffer.find('\n'); end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd fd { m_output, POLLIN, 0 };
            if (left.count() <= 0 || poll(&fd, 1, int(left.count())) <= 0)
                return std::nullopt;
            char chunk[4096];
            ssize_t got = read(m_output, chunk, sizeof chunk);
            if (got <= 0)
                return std::nullopt;
            m_buffer.append(chunk, size_t(got));
        }
    }

    void killAndReap()
    {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_reaped = true;
    }

private:
    pid_t m_pid { -1 };
    int m_output { -1 };
    bool m_reaped { false };
    std::string m_buffer;
};

TEST_F(WriterTest, AKilledRecordingLeavesAMovieReadableUpToItsLastSecond)
{
    // The child records at a camera's pace into real-time inputs, so at the kill at most a
    // queue of frames waits unencoded; with the fragment being filled (at most a second) that
    // is all that is lost.
    constexpr int framesPerSecond = 30;
    constexpr int queuedFrames = 3;
    for (int killAfter : { 20, 50, 95 }) {
        SCOPED_TRACE("killed after " + std::to_string(killAfter) + " frames");
        auto path = moviePath("killed " + std::to_string(killAfter));
        Child child("record", path);
        ASSERT_TRUE(child.started());
        auto appended = [](const std::optional<std::string>& line) { return line && line->rfind("appended ", 0) == 0 ? std::stoi(line->substr(9)) : 0; };
        std::optional<std::string> line;
        do
            line = child.readLine();
        while (line && appended(line) < killAfter);
        ASSERT_TRUE(line) << "the child stopped before appending " << killAfter << " frames";
        child.killAndReap();

        std::string error;
        auto movie = probeMovie(path, &error);
        ASSERT_TRUE(movie) << error;
        auto* video = movie->video();
        auto* audio = movie->audio();
        ASSERT_TRUE(video && audio);
        EXPECT_EQ(video->codec, "h264");
        EXPECT_EQ(video->decodeErrors, 0);
        EXPECT_EQ(audio->decodeErrors, 0);
        double appendedSeconds = double(killAfter) / framesPerSecond;
        double lostAtMost = 1.0 + double(queuedFrames) / framesPerSecond;
        EXPECT_GE(video->endSeconds, appendedSeconds - lostAtMost);
        EXPECT_EQ(video->decodedFrames, video->packets);
        if (appendedSeconds > lostAtMost) {
            EXPECT_TRUE(movie->hasBox("moof"));
        }
    }
}

TEST_F(WriterTest, AFileSizeLimitMidRecordingFailsTheWriter)
{
    auto path = moviePath("too large");
    Child child("fill", path, 64 * 1024);
    ASSERT_TRUE(child.started());
    // The child prints the writer's console line, then its status.
    std::optional<std::string> line;
    do
        line = child.readLine();
    while (line && line->rfind("status ", 0) != 0);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->rfind("status failed ", 0), 0u) << *line;
    EXPECT_NE(line->find("File too large"), std::string::npos) << *line;
}

}
}
