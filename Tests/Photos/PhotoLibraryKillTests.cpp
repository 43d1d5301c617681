#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Photos/PhotoLibrary.hpp"
#include "Tests/Photos/PhotoTestSupport.hpp"
#include "Tests/Support/KitTest.hpp"

#include <chrono>
#include <csignal>
#include <optional>
#include <random>
#include <thread>

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kit::testing {
namespace {

// The importing child (ImportingChild/ImportingChild.cpp), started with fork and exec, its
// standard output read through a pipe.
class ImportingChild {
public:
    ImportingChild(const std::filesystem::path& home, const std::filesystem::path& movie)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        std::string homeText = home.string(), movieText = movie.string();
        char* argv[] = { const_cast<char*>(PHOTOS_IMPORTING_CHILD), homeText.data(), movieText.data(), nullptr };
        m_pid = fork();
        if (m_pid == 0) {
            // Only async-signal-safe calls between fork and exec.
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            execv(argv[0], argv);
            _exit(127);
        }
        close(fds[1]);
        m_output = fds[0];
    }
    ~ImportingChild()
    {
        killAndReap();
        if (m_output >= 0)
            close(m_output);
    }
    ImportingChild(const ImportingChild&) = delete;
    ImportingChild& operator=(const ImportingChild&) = delete;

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
        if (m_pid <= 0 || m_reaped)
            return;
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

class PhotoLibraryKillTest : public KitTest { };

TEST_F(PhotoLibraryKillTest, AnImportKilledAtAnyMomentLeavesASoundCatalogThatMatchesTheFiles)
{
    auto movie = sandboxRoot() / "source.mov";
    ASSERT_TRUE(writeSmallMovie(movie, 64, 48, 4));
    std::random_device seed;
    auto seedValue = seed();
    SCOPED_TRACE("seed " + std::to_string(seedValue));
    std::mt19937 random(seedValue);
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        auto home = sandboxRoot() / ("home " + std::to_string(run));
        auto privacy = PrivacyStore::create(home / "Device" / "privacy.json");
        ASSERT_TRUE(privacy->setAuthorizationStatus(PrivacyService::photoLibrary, AuthorizationStatus::authorized));

        // Killed after a few whole imports and a random part of the next one.
        int imports = std::uniform_int_distribution(1, 4)(random);
        int imported = 0;
        {
            ImportingChild child(home, movie);
            std::optional<std::string> line;
            while (imported < imports && (line = child.readLine()) && line->starts_with("imported "))
                imported = std::stoi(line->substr(9));
            ASSERT_EQ(imported, imports) << line.value_or("the child printed nothing more");
            // Never a sleep to wait for something: the pause only picks the moment of the kill.
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution(0, 40000)(random)));
            child.killAndReap();
        }

        auto photos = home / "Photos";
        EXPECT_EQ(integrityCheck(photos / "Photos.sqlite"), "ok");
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
