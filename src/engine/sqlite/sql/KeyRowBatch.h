#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sqlite/sql/Statement.h"

namespace engine::sqlite {

class Connection;

// Rows of a key (BLOB), a number and possibly a label (text), kept for one insert of many rows.
class KeyRows {
public:
    // Rows per insert: far below SQLite's limit of parameters, and enough that the work per
    // statement no longer counts.
    static constexpr std::size_t kPerInsert = 256;

    void add(std::string_view key, std::int64_t number, std::string_view label = {});
    bool full() const noexcept { return m_rows.size() == kPerInsert; }
    bool empty() const noexcept { return m_rows.empty(); }
    std::size_t size() const noexcept { return m_rows.size(); }

    // Calls row(key, number, label) for each row in the order of adding.
    template <typename Visit>
    void forEach(Visit row) const {
        std::size_t begin = 0;
        for (const Row& kept : m_rows) {
            const std::string_view bytes(m_bytes);
            row(bytes.substr(begin, kept.keyEnd - begin), kept.number,
                bytes.substr(kept.keyEnd, kept.labelEnd - kept.keyEnd));
            begin = kept.labelEnd;
        }
    }

private:
    struct Row {
        std::size_t keyEnd = 0;    // in m_bytes, behind the previous row's label
        std::size_t labelEnd = 0;  // in m_bytes
        std::int64_t number = 0;
    };

    std::string m_bytes;  // the rows' keys and labels, one after the other
    std::vector<Row> m_rows;
};

// Inserts KeyRows into one table with one statement each: that saves SQLite's work per
// statement, and one statement keeps its cursor on the table, so that keys in rising order are
// appended without a search from the root.
class KeyRowInsert {
public:
    // columns: the names of the key, the number and, if labelled, the label column.
    KeyRowInsert(Connection& connection, std::string table, std::string columns, bool labelled);

    // Throws engine::Error.
    void insert(const KeyRows& rows);

private:
    std::string insertSql(std::size_t rows) const;
    void insert(Statement& statement, const KeyRows& rows);

    Connection& m_connection;
    std::string m_table;
    std::string m_columns;
    bool m_labelled;
    Statement m_full;  // for KeyRows::kPerInsert rows
};

}  // namespace engine::sqlite
