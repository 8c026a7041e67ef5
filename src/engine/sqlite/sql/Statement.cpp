/*
 * Wraps one sqlite3_stmt in a unique_ptr that finalizes it, keeping the connection's raw handle
 * for mapping errors. Bind calls fill parameters, step walks result rows, and run executes and
 * resets in one go. Every non-OK SQLite result becomes an engine::Error through throwSqlite.
 * Column readers return views into SQLite's memory, which the next step or reset invalidates.
 */
#include "engine/sqlite/sql/Statement.h"

#include <sqlite3.h>

#include "engine/Error.h"
#include "engine/ErrorCodes.h"
#include "engine/sqlite/sql/Connection.h"
#include "engine/sqlite/sql/ErrorMapping.h"
#include "engine/sqlite/text/Messages.h"

namespace engine::sqlite {

namespace {

Statement::ColumnType columnTypeOf(int sqliteType) noexcept {
    // ColumnType is SQLite's type codes shifted down by one, so SQLITE_TEXT 3 maps to Text 2; the
    // assertion stops a mismatch at compile time.
    static_assert(SQLITE_INTEGER == 1 && SQLITE_FLOAT == 2 && SQLITE_TEXT == 3 &&
                  SQLITE_BLOB == 4 && SQLITE_NULL == 5);
    return static_cast<Statement::ColumnType>(sqliteType - 1);
}

std::string_view textOf(const unsigned char* text, int bytes) noexcept {
    // SQLite gives a null pointer for SQL NULL, and textOf turns it into an empty view.
    if (!text) return {};
    return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes)};
}

}  // namespace

void Statement::Finalizer::operator()(sqlite3_stmt* stmt) const noexcept {
    sqlite3_finalize(stmt);
}

Statement::Statement(Connection& connection, const std::string& sql) : m_db(connection.handle()) {
    // A connection without a handle has been closed; refusing here keeps later calls away from a
    // null database.
    if (!m_db) throw Error(codes::InvalidArgument, messages::databaseClosed());
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, sql.c_str(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    // Ownership is taken before rc is checked, so the unique_ptr finalizes whatever prepare left
    // behind.
    m_stmt.reset(raw);
    if (rc != SQLITE_OK) throwSqlite(rc, m_db, {});
}

void Statement::bindNull(int parameter) {
    const int rc = sqlite3_bind_null(m_stmt.get(), parameter);
    if (rc != SQLITE_OK) throwSqlite(rc, m_db, {});
}

void Statement::bindInt(int parameter, std::int64_t value) {
    const int rc = sqlite3_bind_int64(m_stmt.get(), parameter, value);
    if (rc != SQLITE_OK) throwSqlite(rc, m_db, {});
}

void Statement::bindText(int parameter, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's value may change right away,
    // unlike the InPlace binds with SQLITE_STATIC.
    const int rc = sqlite3_bind_text64(m_stmt.get(), parameter, value.data(), value.size(),
                                       SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK) throwSqlite(rc, m_db, {});
}

void Statement::bindTextInPlace(int parameter, std::string_view value) {
    const int rc = sqlite3_bind_text64(m_stmt.get(), parameter, value.data(), value.size(),
                                       SQLITE_STATIC, SQLITE_UTF8);
    if (rc != SQLITE_OK) throwSqlite(rc, m_db, {});
}

void Statement::bindBlobInPlace(int parameter, std::string_view bytes) {
    const int rc =
        sqlite3_bind_blob64(m_stmt.get(), parameter, bytes.data(), bytes.size(), SQLITE_STATIC);
    if (rc != SQLITE_OK) throwSqlite(rc, m_db, {});
}

bool Statement::step() {
    const int rc = sqlite3_step(m_stmt.get());
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Resetting after a failure leaves the statement ready to run again before the error is
    // thrown.
    sqlite3_reset(m_stmt.get());
    throwSqlite(rc, m_db, {});
}

void Statement::run() {
    const int rc = sqlite3_step(m_stmt.get());
    // Resetting every time readies the statement for reuse. Its result repeats the step's error
    // and is preferred when not zero. A returned row counts as success, and the reset drops any
    // further rows.
    const int resetRc = sqlite3_reset(m_stmt.get());
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) throwSqlite(resetRc ? resetRc : rc, m_db, {});
}

void Statement::reset() noexcept {
    sqlite3_reset(m_stmt.get());
}

std::int64_t Statement::Value::integer() const noexcept {
    return sqlite3_value_int64(m_value);
}

std::string_view Statement::Value::text() const noexcept {
    // SQLite wants the text fetched before its byte count, so that the count belongs to the
    // converted text.
    const unsigned char* text = sqlite3_value_text(m_value);
    return textOf(text, sqlite3_value_bytes(m_value));
}

Statement::Value Statement::columnValue(int column) const noexcept {
    sqlite3_value* value = sqlite3_column_value(m_stmt.get(), column);
    return Value(value, columnTypeOf(sqlite3_value_type(value)));
}

Statement::ColumnType Statement::columnType(int column) const {
    return columnTypeOf(sqlite3_column_type(m_stmt.get(), column));
}

std::int64_t Statement::columnInt(int column) const {
    return sqlite3_column_int64(m_stmt.get(), column);
}

std::string Statement::columnText(int column) const {
    return std::string(columnTextView(column));
}

std::string_view Statement::columnTextView(int column) const {
    const unsigned char* text = sqlite3_column_text(m_stmt.get(), column);
    return textOf(text, sqlite3_column_bytes(m_stmt.get(), column));
}

std::string_view Statement::columnBlobView(int column) const {
    const void* bytes = sqlite3_column_blob(m_stmt.get(), column);
    // A zero-length blob also comes back as a null pointer, so both cases give an empty view.
    if (!bytes) return {};
    return {static_cast<const char*>(bytes),
            static_cast<std::size_t>(sqlite3_column_bytes(m_stmt.get(), column))};
}

}  // namespace engine::sqlite
