/*
 * Helpers for photo-library tests that build inputs and inspect results outside the library. They
 * write a short QuickTime movie through the kit's asset writer, copy raw file bytes, list the
 * library folder's non-catalog files, and run SQL directly against the catalog's SQLite file. They
 * also run a command-line tool and capture its output. All SQL goes through one helper that opens
 * and closes its own connection per call, so no connection state is shared between calls.
 */
#include "Tests/Photos/PhotoTestSupport.hpp"

#include "Kit/Foundation/URL.hpp"
#include "Kit/Writer/AssetWriter.hpp"
#include "Kit/Writer/AssetWriterInput.hpp"
#include "Tests/Writer/WriterTestSupport.hpp"

#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

namespace kit::testing {

bool writeSmallMovie(const std::filesystem::path& path, int width, int height, int frames, AffineTransform transform)
{
    // The input is added, writing started and the session opened before any frame is appended, and
    // it is marked finished before the writer is finished.
    auto writer = AssetWriter::create(URL::fileURL(path), AssetWriter::FileType::quickTimeMovie);
    auto video = AssetWriterInput::create(MediaType::video, videoSettings(width, height));
    video->setTransform(transform);
    writer->add(video);
    if (!writer->startWriting()) {
        ADD_FAILURE() << "startWriting: " << writer->error().value_or("");
        return false;
    }
    writer->startSessionAtSourceTime(MediaTime::zero());
    const Quadrants colours { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 255, 255, 255 } };
    for (int i = 0; i < frames; ++i) {
        // Frame i is stamped i/30 s, so 90 frames span 3 s.
        if (!appendWhenReady(*video, quadrantFrame(width, height, colours, MediaTime::make(i, 30)), writer.get())) {
            ADD_FAILURE() << "frame " << i << " was not written";
            return false;
        }
    }
    video->markAsFinished();
    // A finish that returns but leaves the writer in any status other than completed counts as a
    // failure too.
    if (!finishAndWait(*writer) || writer->status() != AssetWriterStatus::completed) {
        ADD_FAILURE() << "the movie was not finished: " << writer->error().value_or("");
        return false;
    }
    return true;
}

std::string fileBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void writeFileBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::set<std::string> originalsIn(const std::filesystem::path& directory)
{
    std::set<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(directory)) {
        auto name = entry.path().filename().string();
        // The prefix check drops the database and every companion file named from it, such as
        // Photos.sqlite-wal and Photos.sqlite-shm, along with the lock file.
        if (!name.starts_with("Photos.sqlite") && name != "Photos.lock")
            names.insert(name);
    }
    return names;
}

namespace {

// Runs `sql` on the catalog and hands each row's first column to `row`; SQLite's complaint, or
// nothing.
std::optional<std::string> query(const std::filesystem::path& catalog, int flags, const char* sql, const std::function<void(sqlite3_stmt*)>& row)
{
    sqlite3* database = nullptr;
    std::optional<std::string> failure;
    if (sqlite3_open_v2(catalog.c_str(), &database, flags, nullptr) != SQLITE_OK) {
        failure = "cannot open";
    } else {
        // A connection held by the library can lock the file, so SQLite retries for up to 5
        // seconds instead of failing at once with SQLITE_BUSY.
        sqlite3_busy_timeout(database, 5000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) == SQLITE_OK) {
            int step;
            while ((step = sqlite3_step(statement)) == SQLITE_ROW)
                row(statement);
            // The loop also stops on any error code, which is reported here rather than taken as a
            // finished result set.
            if (step != SQLITE_DONE)
                failure = sqlite3_errmsg(database);
        } else {
            failure = sqlite3_errmsg(database);
        }
        // This also runs when preparing failed and the statement is still null, which SQLite
        // accepts.
        sqlite3_finalize(statement);
    }
    sqlite3_close(database);
    return failure;
}

std::string firstColumn(sqlite3_stmt* statement)
{
    auto text = sqlite3_column_text(statement, 0);
    // An SQL NULL in the column comes back as a null pointer and becomes an empty string.
    return text ? reinterpret_cast<const char*>(text) : "";
}

}

std::string integrityCheck(const std::filesystem::path& catalog)
{
    std::string verdict;
    auto failure = query(catalog, SQLITE_OPEN_READONLY, "PRAGMA integrity_check", [&](sqlite3_stmt* statement) {
        // Rows are joined with "; ", so the rows "a" and "b" give "a; b", while a sound file
        // yields the single row "ok".
        verdict += (verdict.empty() ? "" : "; ") + firstColumn(statement);
    });
    // An open, prepare or step error replaces whatever rows were gathered.
    return failure ? *failure : verdict;
}

std::set<std::string> catalogFileNames(const std::filesystem::path& catalog)
{
    std::set<std::string> names;
    auto failure = query(catalog, SQLITE_OPEN_READONLY, "SELECT fileName FROM assets", [&](sqlite3_stmt* statement) { names.insert(firstColumn(statement)); });
    EXPECT_FALSE(failure) << catalog << ": " << failure.value_or("");
    return names;
}

bool insertCatalogRow(const std::filesystem::path& catalog, const std::string& localIdentifier, const std::string& fileName)
{
    // The values are positional and follow the table's column order.
    auto sql = "INSERT INTO assets VALUES ('" + localIdentifier + "', 2, '" + fileName + "', 0, 1, 64, 48, 1, 0)";
    auto failure = query(catalog, SQLITE_OPEN_READWRITE, sql.c_str(), [](sqlite3_stmt*) { });
    EXPECT_FALSE(failure) << failure.value_or("");
    return !failure;
}

ToolRun runTool(const std::string& program, const std::string& arguments, const std::filesystem::path& errors)
{
    ToolRun run;
    // For a program p and the arguments "-x", this gives 'p' -x 2>'errors', so standard output
    // comes through the pipe and standard error goes to the file.
    std::string command = "'" + program + "' " + arguments + " 2>'" + errors.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    // If the pipe cannot be opened, the status stays -1 and the output stays empty.
    if (!pipe)
        return run;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        run.output.append(chunk, got);
    int status = pclose(pipe);
    // A tool ended by a signal has no exit code and reports -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The errors file is read after pclose, once the tool has exited, and its text is appended
    // after standard output.
    run.output += fileBytes(errors);
    return run;
}

}
