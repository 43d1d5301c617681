#include "Kit/Photos/PhotoCatalog.hpp"

#include "Kit/Foundation/Volume.hpp"
#include "Kit/Photos/OriginalFile.hpp"
#include "Kit/Photos/SQLiteStatement.hpp"

#include <sqlite3.h>
#include <vector>

namespace kit {

namespace {

// What a row costs the catalog on disk: the row, its index entries and the log's pages for them.
constexpr uint64_t catalogBytesPerRow = 4096;

// SQLite refuses a second row with the same identifier or the same file name, so two rows never
// share one original.
constexpr std::string_view createTable = "CREATE TABLE IF NOT EXISTS assets ("
                                         "localIdentifier TEXT PRIMARY KEY NOT NULL, "
                                         "mediaType INTEGER NOT NULL, "
                                         "fileName TEXT NOT NULL UNIQUE, "
                                         "creationDate REAL NOT NULL, "
                                         "duration REAL NOT NULL, "
                                         "pixelWidth INTEGER NOT NULL, "
                                         "pixelHeight INTEGER NOT NULL, "
                                         "orientation INTEGER NOT NULL, "
                                         "rotation INTEGER NOT NULL)";
// One column list for both queries, in the order assetOfRow reads by index 0 to 8; the trailing
// space keeps it apart from the ORDER BY or WHERE that follows.
#define SELECT_ASSETS "SELECT localIdentifier, mediaType, fileName, creationDate, duration, pixelWidth, pixelHeight, orientation, rotation FROM assets "
// rowid breaks ties between equal creation dates, so of two rows with the same date the one
// inserted later comes first.
constexpr std::string_view selectNewestFirst = SELECT_ASSETS "ORDER BY creationDate DESC, rowid DESC";
constexpr std::string_view selectOne = SELECT_ASSETS "WHERE localIdentifier = ?1";
#undef SELECT_ASSETS

// Compares primary result codes only; an extended code must be masked to its low byte first, as
// configure does.
bool isCorruption(int result)
{
    return result == SQLITE_CORRUPT || result == SQLITE_NOTADB;
}

// SQLite's report spans lines under a "*** in database main ***" heading; a console line is one.
std::string firstProblem(const std::string& report)
{
    // Returns the first non-empty line that is not a heading: for "*** in database main ***\nPage
    // 5: ...", it returns "Page 5: ...". An empty report, or one with only headings, gives
    // "unknown damage".
    size_t start = 0;
    while (start < report.size()) {
        auto end = report.find('\n', start);
        auto line = report.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && !line.starts_with("***"))
            return line;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return "unknown damage";
}

Asset assetOfRow(const SQLiteStatement& row, const std::filesystem::path& directory)
{
    Asset asset;
    asset.localIdentifier = row.text(0);
    auto type = row.integer(1);
    // Any stored number other than image or video becomes unknown, so a stray integer never
    // becomes an enum value.
    asset.mediaType = type == int(AssetMediaType::image) || type == int(AssetMediaType::video) ? AssetMediaType(type) : AssetMediaType::unknown;
    asset.fileName = row.text(2);
    asset.creationDate = row.real(3);
    asset.durationSeconds = row.real(4);
    asset.pixelWidth = int(row.integer(5));
    asset.pixelHeight = int(row.integer(6));
    asset.orientation = int(row.integer(7));
    asset.rotationDegrees = int(row.integer(8));
    asset.libraryDirectory = directory;
    return asset;
}

}

PhotoCatalog::Opened PhotoCatalog::open(const std::filesystem::path& file, LibraryAccess access)
{
    sqlite3* database = nullptr;
    // Read-only omits CREATE, so a missing file fails here instead of being made.
    int flags = access == LibraryAccess::readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int result = sqlite3_open_v2(file.c_str(), &database, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (result != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a connection even on failure; its message is preferred,
        // and it is closed either way (closing a null handle does nothing).
        std::string error = database ? sqlite3_errmsg(database) : sqlite3_errstr(result);
        sqlite3_close(database);
        return { nullptr, error, isCorruption(result) };
    }
    // From here the catalog owns the connection, so a failing configure closes it through the
    // destructor when `catalog` goes out of scope.
    std::unique_ptr<PhotoCatalog> catalog(new PhotoCatalog(database, file.parent_path()));
    Opened opened;
    if (!catalog->configure(access, opened.error, opened.corrupt))
        return opened;
    opened.catalog = std::move(catalog);
    return opened;
}

PhotoCatalog::PhotoCatalog(sqlite3* database, std::filesystem::path directory)
    : m_database(database)
    , m_directory(std::move(directory))
{
}

PhotoCatalog::~PhotoCatalog()
{
    sqlite3_close(m_database);
}

// The first statements are where a damaged file shows: SQLite opens anything lazily.
bool PhotoCatalog::configure(LibraryAccess access, std::string& error, bool& corrupt)
{
    // Another process may be committing, or recovering the log after a crash, just then.
    sqlite3_busy_timeout(m_database, 5000);
    bool readOnly = access == LibraryAccess::readOnly;
    if (readOnly)
        sqlite3_db_config(m_database, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    std::vector<std::string_view> statements;
    // The journal mode and sync level are set only by a writer; the quick check below runs for
    // both accesses.
    if (!readOnly)
        statements = { "PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL" };
    statements.push_back("PRAGMA quick_check");
    for (std::string_view sql : statements) {
        auto statement = SQLiteStatement::prepare(m_database, sql, &error);
        if (!statement) {
            // A failed prepare leaves the connection's extended code, masked to its primary code
            // before the comparison.
            corrupt = isCorruption(sqlite3_errcode(m_database) & 0xFF);
            return false;
        }
        auto step = statement->step();
        if (step == SQLiteStatement::Step::failed) {
            error = statement->errorMessage();
            corrupt = isCorruption(statement->lastResult());
            return false;
        }
        // Only the first row quick_check returns is read; any text other than "ok" counts as
        // damage.
        if (sql == "PRAGMA quick_check" && statement->text(0) != "ok") {
            error = "integrity check failed: " + firstProblem(statement->text(0));
            corrupt = true;
            return false;
        }
    }
    // The table is made only after the file has passed the check.
    if (!readOnly && !execute(createTable, &error)) {
        corrupt = isCorruption(sqlite3_errcode(m_database) & 0xFF);
        return false;
    }
    return true;
}

bool PhotoCatalog::execute(std::string_view sql, std::string* error)
{
    auto statement = SQLiteStatement::prepare(m_database, sql, error);
    return statement && statement->run(error);
}

bool PhotoCatalog::inTransaction(const std::function<bool(std::string*)>& body, std::string* error)
{
    // IMMEDIATE takes the write lock at the start, so a clash with another writer fails here,
    // after the busy timeout, before any row is written.
    if (!execute("BEGIN IMMEDIATE", error))
        return false;
    if (!body(error) || !execute("COMMIT", error)) {
        // ROLLBACK gets no error pointer, so `error` keeps the first failure's text.
        execute("ROLLBACK");
        return false;
    }
    return true;
}

bool PhotoCatalog::insert(const std::vector<Asset>& assets, std::string* error)
{
    return change(assets, {}, error);
}

bool PhotoCatalog::remove(const std::vector<std::string>& localIdentifiers, std::string* error)
{
    return change({}, localIdentifiers, error);
}

bool PhotoCatalog::change(const std::vector<Asset>& inserted, const std::vector<std::string>& removed, std::string* error)
{
    // The rows, their index entries and the log's pages, on a disk that may be limited: refused
    // whole beforehand, as SQLite refuses a transaction on a full disk.
    if (!Volume::reserve(catalogBytesPerRow * inserted.size())) {
        if (error)
            *error = "database or disk is full";
        return false;
    }
    return inTransaction([&](std::string* reason) {
        // Inserts run before removals; an empty list skips its statement entirely.
        return (inserted.empty() || insertRows(inserted, reason)) && (removed.empty() || removeRows(removed, reason));
    }, error);
}

bool PhotoCatalog::insertRows(const std::vector<Asset>& assets, std::string* reason)
{
    // Prepared once and rebound for each row.
    auto statement = SQLiteStatement::prepare(m_database,
        "INSERT INTO assets (localIdentifier, mediaType, fileName, creationDate, duration, pixelWidth, pixelHeight, "
        "orientation, rotation) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
        reason);
    if (!statement)
        return false;
    for (auto& asset : assets) {
        statement->bind(1, asset.localIdentifier);
        statement->bind(2, int64_t(asset.mediaType));
        statement->bind(3, asset.fileName);
        statement->bind(4, asset.creationDate);
        statement->bind(5, asset.durationSeconds);
        statement->bind(6, int64_t(asset.pixelWidth));
        statement->bind(7, int64_t(asset.pixelHeight));
        statement->bind(8, int64_t(asset.orientation));
        statement->bind(9, int64_t(asset.rotationDegrees));
        // The first row that fails stops the loop; the caller's transaction then rolls back the
        // rows already inserted.
        if (!statement->run(reason))
            return false;
    }
    return true;
}

bool PhotoCatalog::removeRows(const std::vector<std::string>& localIdentifiers, std::string* reason)
{
    auto statement = SQLiteStatement::prepare(m_database, "DELETE FROM assets WHERE localIdentifier = ?1", reason);
    if (!statement)
        return false;
    // An identifier without a row deletes nothing and is no error here.
    for (auto& identifier : localIdentifiers) {
        statement->bind(1, identifier);
        if (!statement->run(reason))
            return false;
    }
    return true;
}

std::vector<Asset> PhotoCatalog::assets() const
{
    std::vector<Asset> assets;
    // A statement that cannot be prepared gives an empty list, the same as an empty catalog.
    auto statement = SQLiteStatement::prepare(m_database, selectNewestFirst);
    if (!statement)
        return assets;
    // Reading stops at the first step that is not a row, a failure included, and keeps the rows
    // read so far.
    while (statement->step() == SQLiteStatement::Step::row) {
        auto asset = assetOfRow(*statement, m_directory);
        // A row left out here is still in the table.
        if (OriginalFile::isPlainName(asset.fileName))
            assets.push_back(std::move(asset));
    }
    return assets;
}

std::optional<Asset> PhotoCatalog::asset(const std::string& localIdentifier) const
{
    auto statement = SQLiteStatement::prepare(m_database, selectOne);
    if (!statement)
        return std::nullopt;
    statement->bind(1, localIdentifier);
    // No such row and a failed step both give nothing.
    if (statement->step() != SQLiteStatement::Step::row)
        return std::nullopt;
    auto asset = assetOfRow(*statement, m_directory);
    if (!OriginalFile::isPlainName(asset.fileName))
        return std::nullopt;
    return asset;
}

}
