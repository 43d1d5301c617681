/*
 * Wraps one prepared sqlite3_stmt: prepare compiles SQL against a connection, bind fills its
 * parameters, step or run execute it, and text, real and integer read columns of the row the last
 * step stopped on. The destructor finalizes the statement, and a moved-from object holds a null
 * statement, which sqlite3_finalize accepts as a no-op. step keeps SQLite's primary result code,
 * so lastResult and errorMessage can explain a failure afterwards. run always resets and clears
 * the bindings, leaving the statement ready to be bound again.
 */
#include "Kit/Photos/SQLiteStatement.hpp"

#include <sqlite3.h>

namespace kit {

std::optional<SQLiteStatement> SQLiteStatement::prepare(sqlite3* database, std::string_view sql, std::string* error)
{
    sqlite3_stmt* statement = nullptr;
    // The byte length is passed, so the SQL need not end in a NUL; with a null tail pointer only
    // the first statement in the text is compiled.
    if (sqlite3_prepare_v2(database, sql.data(), int(sql.size()), &statement, nullptr) != SQLITE_OK) {
        if (error)
            *error = sqlite3_errmsg(database);
        sqlite3_finalize(statement);
        return std::nullopt;
    }
    return SQLiteStatement(database, statement);
}

SQLiteStatement::SQLiteStatement(sqlite3* database, sqlite3_stmt* statement)
    : m_database(database)
    , m_statement(statement)
{
}

SQLiteStatement::SQLiteStatement(SQLiteStatement&& other) noexcept
    : m_database(other.m_database)
    , m_statement(other.m_statement)
    , m_lastResult(other.m_lastResult)
{
    // The source keeps its connection pointer but no statement, so its destructor finalizes
    // nothing.
    other.m_statement = nullptr;
}

SQLiteStatement::~SQLiteStatement()
{
    sqlite3_finalize(m_statement);
}

void SQLiteStatement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the viewed text may go away once bind
    // returns.
    sqlite3_bind_text(m_statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

void SQLiteStatement::bind(int index, double value)
{
    sqlite3_bind_double(m_statement, index, value);
}

void SQLiteStatement::bind(int index, int64_t value)
{
    sqlite3_bind_int64(m_statement, index, value);
}

SQLiteStatement::Step SQLiteStatement::step()
{
    // The mask keeps the primary code of an extended one: SQLITE_IOERR_READ (266) becomes
    // SQLITE_IOERR (10).
    m_lastResult = sqlite3_step(m_statement) & 0xFF;
    if (m_lastResult == SQLITE_ROW)
        return Step::row;
    return m_lastResult == SQLITE_DONE ? Step::done : Step::failed;
}

bool SQLiteStatement::run(std::string* error)
{
    Step result;
    // Rows are stepped past and discarded; only the final outcome matters.
    while ((result = step()) == Step::row) { }
    bool ok = result == Step::done;
    // The message is taken before reset(), while it still belongs to the failed step.
    if (!ok && error)
        *error = errorMessage();
    reset();
    return ok;
}

void SQLiteStatement::reset()
{
    sqlite3_reset(m_statement);
    // sqlite3_reset keeps bound values; clearing sets every parameter to NULL, so a later run
    // never reuses the previous values.
    sqlite3_clear_bindings(m_statement);
}

std::string SQLiteStatement::text(int column) const
{
    auto* value = sqlite3_column_text(m_statement, column);
    // SQL NULL gives a null pointer and an empty string; the length is read after the text, so
    // embedded NUL bytes are kept.
    return value ? std::string(reinterpret_cast<const char*>(value), size_t(sqlite3_column_bytes(m_statement, column))) : std::string();
}

double SQLiteStatement::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

int64_t SQLiteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

std::string SQLiteStatement::errorMessage() const
{
    return sqlite3_errmsg(m_database);
}

}
