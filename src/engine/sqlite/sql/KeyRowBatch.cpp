/*
 * Collects key rows in one byte buffer and inserts each batch with a single multi-row INSERT. A
 * full batch reuses the statement prepared once in the constructor, and a shorter remainder
 * prepares one sized to it. Keys and labels are bound without copying, so a KeyRows must stay
 * unchanged until insert returns.
 */
#include "engine/sqlite/sql/KeyRowBatch.h"

#include <utility>

#include "engine/sqlite/sql/Connection.h"

namespace engine::sqlite {

// Keys and labels share m_bytes, and a row stores only where its key and its label end. Example:
// add("ab", 1, "x") then add("c", 2) give m_bytes "abxc" with rows {2, 3, 1} and {4, 4, 2}.
void KeyRows::add(std::string_view key, std::int64_t number, std::string_view label) {
    m_bytes.append(key);
    const std::size_t keyEnd = m_bytes.size();
    m_bytes.append(label);
    m_rows.push_back({keyEnd, m_bytes.size(), number});
}

KeyRowInsert::KeyRowInsert(Connection& connection, std::string table, std::string columns,
                           bool labelled)
    : m_connection(connection),
      m_table(std::move(table)),
      m_columns(std::move(columns)),
      m_labelled(labelled),
      m_full(connection, insertSql(KeyRows::kPerInsert)) {}

void KeyRowInsert::insert(const KeyRows& rows) {
    if (rows.full()) {
        insert(m_full, rows);
    } else if (!rows.empty()) {
        Statement rest(m_connection, insertSql(rows.size()));
        insert(rest, rows);
    }
}

// Several rows go in with OR FAIL, so that SQLite keeps no statement journal for them (no row
// breaks a constraint here).
std::string KeyRowInsert::insertSql(std::size_t rows) const {
    const std::string row = m_labelled ? "(?, ?, ?)" : "(?, ?)";
    std::string sql = "INSERT OR FAIL INTO " + m_table + "(" + m_columns + ") VALUES " + row;
    for (std::size_t i = 1; i < rows; ++i) sql += ", " + row;
    return sql;
}

// Parameters run on across rows. With labels, row i (from 0) takes 3i+1 to 3i+3; without them it
// takes 2i+1 and 2i+2, matching insertSql's placeholder order.
void KeyRowInsert::insert(Statement& statement, const KeyRows& rows) {
    int parameter = 0;
    rows.forEach([&](std::string_view key, std::int64_t number, std::string_view label) {
        statement.bindBlobInPlace(++parameter, key);
        statement.bindInt(++parameter, number);
        if (m_labelled) statement.bindTextInPlace(++parameter, label);
    });
    statement.run();
}

}  // namespace engine::sqlite
