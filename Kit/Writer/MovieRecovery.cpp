/*
 * Judges a recording on disk by walking its top-level boxes while holding the file's flock, and
 * finishes it in place through MovieRemuxer when asked. examine takes the lock with LockedFile and
 * checks that the path still names the locked file. readLayout then counts whole moof and mdat
 * pairs, notes the moov and whether it holds mvex, collects TrackStartBoxes, and finds where the
 * last whole fragment ends. That byte count and the timings built by timingsOf bound the remux and
 * place each track. removeLeftover and removeUnfinishedCopy take the same lock before deleting, so
 * a file a live writer holds comes back as inUse.
 */
#include "Kit/Writer/MovieRecovery.hpp"

#include "Kit/Writer/MovieRemuxer.hpp"
#include "Kit/Writer/TrackStartBox.hpp"

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

namespace {

// What examine says of files that can never become a movie.
constexpr const char* notAMovie = "not a movie";
// isHopeless recognises these by their text, so no other reason may share it.
constexpr const char* noMovieHeader = "no movie header";
constexpr const char* noWholeFragment = "no whole fragment was written";
// MovieRemuxer names its copy "." + name + this suffix; recordingOfCopy undoes that shape.
constexpr const char* copySuffix = ".finishing";

// False, with the error's message in `reason`, when removal fails; a path that is already gone
// reports no error and counts as removed.
bool removeFile(const std::filesystem::path& path, std::string& reason)
{
    std::error_code error;
    std::filesystem::remove(path, error);
    if (error)
        reason = error.message();
    return !error;
}

struct Box {
    std::array<char, 4> type {};
    uint64_t offset = 0;
    uint64_t headerSize = 0;
    uint64_t size = 0; // header included

    bool is(const char* name) const { return std::memcmp(type.data(), name, 4) == 0; }
    uint64_t end() const { return offset + size; }
};

// Reads `count` bytes, at most 8, most significant first: 00 00 01 00 with count 4 gives 256.
uint64_t bigEndian(const uint8_t* bytes, int count)
{
    uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// The box at `offset` of a region ending at `end`; nothing when its header does not fit or its
// size is impossible. A box cut off by the end comes back with a size beyond it.
std::optional<Box> readBox(int fd, uint64_t offset, uint64_t end)
{
    // Room for the 8-byte header plus the 64-bit size that may follow it.
    uint8_t header[16];
    // Callers keep offset below end, so the subtraction does not wrap.
    if (end - offset < 8 || ::pread(fd, header, 8, off_t(offset)) != 8)
        return std::nullopt;
    Box box;
    box.offset = offset;
    std::memcpy(box.type.data(), header + 4, 4);
    box.size = bigEndian(header, 4);
    box.headerSize = 8;
    // A 32-bit size of 1 means the real size follows the type as 64 bits.
    if (box.size == 1) {
        if (end - offset < 16 || ::pread(fd, header + 8, 8, off_t(offset + 8)) != 8)
            return std::nullopt;
        box.size = bigEndian(header + 8, 8);
        box.headerSize = 16;
    } else if (box.size == 0) {
        box.size = end - offset; // to the end of the file
    }
    // A size smaller than its own header cannot be a box, so the walk stops there rather than
    // stepping into the header.
    if (box.size < box.headerSize)
        return std::nullopt;
    return box;
}

std::vector<uint8_t> readPayload(int fd, const Box& box)
{
    // A short read leaves the payload empty rather than partly filled.
    std::vector<uint8_t> bytes(box.size - box.headerSize);
    if (::pread(fd, bytes.data(), bytes.size(), off_t(box.offset + box.headerSize)) != ssize_t(bytes.size()))
        bytes.clear();
    return bytes;
}

bool hasChild(int fd, const Box& parent, const char* type)
{
    // A child that runs past its parent ends the search with false.
    for (uint64_t offset = parent.offset + parent.headerSize; offset < parent.end();) {
        auto child = readBox(fd, offset, parent.end());
        if (!child || child->end() > parent.end())
            return false;
        if (child->is(type))
            return true;
        offset = child->end();
    }
    return false;
}

// What the top-level boxes say about a file.
struct Layout {
    std::optional<Box> header;      // the moov box, whole
    bool fragmented = false;        // its moov announces fragments (mvex)
    int wholeFragments = 0;
    uint64_t readableBytes = 0;     // up to the end of the last whole fragment
    std::vector<TrackStartBox> trackStarts;
};

bool isMovieBox(const Box& box)
{
    for (const char* type : { "ftyp", "moov", "mdat", "wide", "free", "skip" })
        if (box.is(type))
            return true;
    return false;
}

std::optional<Layout> readLayout(int fd, uint64_t fileSize, std::string& reason)
{
    Layout layout;
    std::optional<Box> pendingFragment; // a moof whose mdat has not come yet
    uint64_t offset = 0;
    for (bool first = true; offset < fileSize; first = false) {
        auto box = readBox(fd, offset, fileSize);
        // Only the first box decides whether this is a movie at all; later unknown boxes are
        // walked over.
        if (first && (!box || !isMovieBox(*box))) {
            reason = notAMovie;
            return std::nullopt;
        }
        // What follows a cut-off or damaged box is the part the writer never finished.
        if (!box || box->end() > fileSize)
            break;
        // Only the first moov counts; any later one is treated like any other box.
        if (box->is("moov") && !layout.header) {
            layout.header = box;
            layout.fragmented = hasChild(fd, *box, "mvex");
        } else if (box->is("moof")) {
            pendingFragment = box;
        } else if (box->is("mdat") && pendingFragment) {
            pendingFragment.reset();
            ++layout.wholeFragments;
        } else if (box->is("uuid")) {
            // A uuid box that does not decode as a TrackStartBox is skipped.
            if (auto start = TrackStartBox::decode(readPayload(fd, *box)))
                layout.trackStarts.push_back(*start);
        }
        offset = box->end();
        // The readable end moves only while no moof waits for its mdat: with moov ending at 100,
        // moof 100 to 200, mdat 200 to 900 and moof 900 to 950, readableBytes stays 900.
        if (!pendingFragment)
            layout.readableBytes = offset;
    }
    if (!layout.header) {
        reason = noMovieHeader;
        return std::nullopt;
    }
    return layout;
}

// Each start lands at trackID - 1, so track 1 fills entry 0; ids 0 and above 64 are dropped, a
// later box for the same id overwrites an earlier one, and lastDuration stays 0.
std::vector<FragmentedMovieFile::TrackTiming> timingsOf(const Layout& layout)
{
    std::vector<FragmentedMovieFile::TrackTiming> timings;
    for (const auto& start : layout.trackStarts) {
        if (start.trackID == 0 || start.trackID > 64)
            continue;
        if (timings.size() < start.trackID)
            timings.resize(start.trackID);
        auto& timing = timings[start.trackID - 1];
        timing.decodeTime = start.firstDecodeTime;
        timing.timeBase = { start.timeBaseNumerator, start.timeBaseDenominator };
    }
    return timings;
}

// An open descriptor holding the file's flock.
class LockedFile {
public:
    explicit LockedFile(const std::filesystem::path& path)
        : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        // A non-blocking exclusive lock: a writer holding it makes this fail at once instead of
        // waiting.
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            // Only EWOULDBLOCK means another holder; errno is read before close can change it.
            m_busy = errno == EWOULDBLOCK;
            m_error = errno;
            ::close(m_fd);
            m_fd = -1;
        } else if (m_fd < 0) {
            m_error = errno;
        }
    }
    ~LockedFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    int fd() const { return m_fd; }
    bool busy() const { return m_busy; }
    std::string error() const { return std::strerror(m_error); }
    // Whether the path still names the file locked (not a movie that replaced it meanwhile).
    bool isStill(const std::filesystem::path& path) const
    {
        // Same device and inode; a stat that fails, such as a path now gone, counts as not the
        // same file.
        struct stat locked { }, named { };
        return ::fstat(m_fd, &locked) == 0 && ::stat(path.c_str(), &named) == 0 && locked.st_dev == named.st_dev && locked.st_ino == named.st_ino;
    }

private:
    int m_fd;
    int m_error { 0 };
    bool m_busy { false };
};

}

MovieRecovery::Result MovieRecovery::inspect(const std::filesystem::path& path)
{
    return examine(path, false);
}

MovieRecovery::Result MovieRecovery::recoverInPlace(const std::filesystem::path& path)
{
    return examine(path, true);
}

MovieRecovery::Result MovieRecovery::examine(const std::filesystem::path& path, bool recover)
{
    LockedFile file(path);
    if (file.busy())
        return { Outcome::inUse, {} };
    if (file.fd() < 0)
        return { Outcome::unreadable, file.error() };
    // A writer finishing it renamed the finished movie over the path after we opened it.
    if (!file.isStill(path))
        return { Outcome::inUse, {} };
    struct stat status { };
    // Anything but a regular file, a directory say, is refused before its bytes are read.
    if (::fstat(file.fd(), &status) != 0 || !S_ISREG(status.st_mode))
        return { Outcome::unreadable, "not a file" };
    std::string reason;
    auto layout = readLayout(file.fd(), uint64_t(status.st_size), reason);
    if (!layout)
        return { Outcome::unreadable, reason };
    // Without mvex the moov already holds the samples, so the file is left as it is.
    if (!layout->fragmented)
        return { Outcome::finished, {} };
    // Checked before `recover`, so inspect also reports such a file as failed.
    if (layout->wholeFragments == 0)
        return { Outcome::failed, noWholeFragment };
    if (!recover)
        return { Outcome::unfinished, {} };
    // Bounding the remux at readableBytes leaves out the fragment that was being written.
    if (!MovieRemuxer::remuxInPlace(path, timingsOf(*layout), reason, layout->readableBytes))
        return { Outcome::failed, reason };
    return { Outcome::recovered, {} };
}

MovieRecovery::Result MovieRecovery::removeLeftover(const std::filesystem::path& path)
{
    LockedFile file(path);
    // A file that cannot be opened, one already gone say, still goes on to removal; only a held
    // lock or a path now naming another file stops it.
    if (file.busy() || (file.fd() >= 0 && !file.isStill(path)))
        return { Outcome::inUse, {} };
    // Removed while locked: a writer making the file anew waits for the lock, then sees it gone.
    std::string reason;
    if (!removeFile(path, reason))
        return { Outcome::failed, reason };
    return { Outcome::removed, {} };
}

std::optional<std::filesystem::path> MovieRecovery::recordingOfCopy(const std::filesystem::path& copy)
{
    auto name = copy.filename().string();
    // ".clip.finishing" passes and gives "clip"; ".finishing" and "..finishing" are too short to
    // name a recording.
    if (name.size() <= 1 + std::strlen(copySuffix) || !name.starts_with(".") || !name.ends_with(copySuffix))
        return std::nullopt;
    return copy.parent_path() / name.substr(1, name.size() - 1 - std::strlen(copySuffix));
}

MovieRecovery::Result MovieRecovery::removeUnfinishedCopy(const std::filesystem::path& copy)
{
    auto recording = recordingOfCopy(copy);
    if (!recording)
        return { Outcome::failed, "not a finishing copy" };
    // Whoever finishes the recording holds its lock until the copy has taken its place.
    LockedFile file(*recording);
    // Only a held lock stops removal; a recording that cannot be opened still lets the copy go.
    if (file.busy())
        return { Outcome::inUse, {} };
    std::string reason;
    if (!removeFile(copy, reason))
        return { Outcome::failed, reason };
    return { Outcome::removed, {} };
}

bool MovieRecovery::isHopeless(const Result& result)
{
    // Other unreadable reasons, such as a failed open or "not a file", may change later, so they
    // are not hopeless.
    if (result.outcome == Outcome::unreadable)
        return result.reason == notAMovie || result.reason == noMovieHeader;
    return result.outcome == Outcome::failed && result.reason == noWholeFragment;
}

const char* MovieRecovery::outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::unfinished:
        return "unfinished";
    case Outcome::recovered:
        return "recovered";
    case Outcome::finished:
        return "finished";
    case Outcome::inUse:
        return "in use";
    case Outcome::unreadable:
        return "unreadable";
    case Outcome::failed:
        return "failed";
    case Outcome::removed:
        return "removed";
    }
    // Reached only for a value outside the enumerators.
    return "unknown";
}

}
