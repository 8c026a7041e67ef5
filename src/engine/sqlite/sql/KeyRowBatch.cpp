#include "engine/sqlite/sql/KeyRowBatch.h"

#include <utility>

#include "engine/sqlite/sql/Connection.h"

namespace engine::sqlite {

namespace {

// Rows per statement: far below SQLite's limit of parameters, and enough that the work per
// statement no longer counts.
constexpr std::size_t kRowsPerStatement = 256;

}  // namespace

KeyRowBatch::KeyRowBatch(Connection& connection, std::string table, std::string columns,
                         bool labelled)
    : m_connection(connection),
      m_table(std::move(table)),
      m_columns(std::move(columns)),
      m_labelled(labelled),
      m_full(connection, insertSql(kRowsPerStatement)) {
    m_rows.reserve(kRowsPerStatement);
}

void KeyRowBatch::add(std::string_view key, std::int64_t number, std::string_view label) {
    m_bytes.append(key);
    const std::size_t keyEnd = m_bytes.size();
    if (m_labelled) m_bytes.append(label);
    m_rows.push_back({keyEnd, m_bytes.size(), number});
    if (m_rows.size() == kRowsPerStatement) insert(m_full);
}

void KeyRowBatch::flush() {
    if (m_rows.empty()) return;
    Statement rest(m_connection, insertSql(m_rows.size()));
    insert(rest);
}

// Several rows go in with OR FAIL, so that SQLite keeps no statement journal for them (no row
// breaks a constraint here).
std::string KeyRowBatch::insertSql(std::size_t rows) const {
    const std::string row = m_labelled ? "(?, ?, ?)" : "(?, ?)";
    std::string sql = "INSERT OR FAIL INTO " + m_table + "(" + m_columns + ") VALUES " + row;
    for (std::size_t i = 1; i < rows; ++i) sql += ", " + row;
    return sql;
}

void KeyRowBatch::insert(Statement& statement) {
    int parameter = 0;
    std::size_t begin = 0;
    for (const Row& row : m_rows) {
        const std::string_view bytes(m_bytes);
        statement.bindBlobInPlace(++parameter, bytes.substr(begin, row.keyEnd - begin));
        statement.bindInt(++parameter, row.number);
        if (m_labelled) {
            statement.bindTextInPlace(++parameter, bytes.substr(row.keyEnd, row.labelEnd - row.keyEnd));
        }
        begin = row.labelEnd;
    }
    statement.run();
    m_rows.clear();
    m_bytes.clear();
}

}  // namespace engine::sqlite
