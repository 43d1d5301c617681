#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace kit {

// One prepared SQLite statement. Values only ever enter through bind(), never through the SQL
// text, so nothing read from a file or given by a caller can change what a statement does.
// Not thread-safe: used under the lock of the catalog that owns the connection.
class SQLiteStatement {
public:
    enum class Step { row, done, failed };

    // Nothing (and SQLite's reason in `error`) when the SQL does not compile.
    static std::optional<SQLiteStatement> prepare(sqlite3* database, std::string_view sql, std::string* error = nullptr);
    ~SQLiteStatement();
    SQLiteStatement(SQLiteStatement&& other) noexcept;
    SQLiteStatement& operator=(SQLiteStatement&&) = delete;
    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;

    // Parameters count from 1, as in SQLite.
    void bind(int index, std::string_view text);
    void bind(int index, double value);
    void bind(int index, int64_t value);

    Step step();
    // Steps to the end; false (and the reason) when a step fails.
    bool run(std::string* error = nullptr);
    void reset();

    std::string text(int column) const;
    double real(int column) const;
    int64_t integer(int column) const;
    // The connection's last error text.
    std::string errorMessage() const;
    // SQLite's primary result code of the last step (SQLITE_CORRUPT, SQLITE_NOTADB, ...).
    int lastResult() const { return m_lastResult; }

private:
    SQLiteStatement(sqlite3* database, sqlite3_stmt* statement);

    sqlite3* m_database;
    sqlite3_stmt* m_statement;
    int m_lastResult { 0 };
};

}
