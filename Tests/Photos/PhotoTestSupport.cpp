#include "Tests/Photos/PhotoTestSupport.hpp"

#include "Kit/Foundation/URL.hpp"
#include "Kit/Writer/AssetWriter.hpp"
#include "Kit/Writer/AssetWriterInput.hpp"
#include "Tests/Writer/WriterTestSupport.hpp"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace kit::testing {

bool writeSmallMovie(const std::filesystem::path& path, int width, int height, int frames, AffineTransform transform)
{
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
        if (!appendWhenReady(*video, quadrantFrame(width, height, colours, MediaTime::make(i, 30)), writer.get())) {
            ADD_FAILURE() << "frame " << i << " was not written";
            return false;
        }
    }
    video->markAsFinished();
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
        if (!name.starts_with("Photos.sqlite"))
            names.insert(name);
    }
    return names;
}

std::string integrityCheck(const std::filesystem::path& catalog)
{
    sqlite3* database = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open_v2(catalog.c_str(), &database, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(database, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK) {
            verdict.clear();
            while (sqlite3_step(statement) == SQLITE_ROW)
                verdict += (verdict.empty() ? "" : "; ") + std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        } else {
            verdict = sqlite3_errmsg(database);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(database);
    return verdict;
}

}
