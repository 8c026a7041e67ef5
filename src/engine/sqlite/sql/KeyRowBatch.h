#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sqlite/sql/Statement.h"

namespace engine::sqlite {

class Connection;

// Inserts rows of a key (BLOB), a number and, with a label column, a text into one table, many
// rows per statement: that saves SQLite's work per statement, and one statement keeps its cursor
// on the table, so that keys in rising order are appended without a search from the root.
class KeyRowBatch {
public:
    // columns: the names of the key, the number and, if any, the label column, comma-separated.
    KeyRowBatch(Connection& connection, std::string table, std::string columns, bool labelled);

    // Keeps the row; inserts the rows kept when there are enough of them. Throws engine::Error.
    void add(std::string_view key, std::int64_t number, std::string_view label = {});
    // Inserts the rows kept.
    void flush();

private:
    struct Row {
        std::size_t keyEnd = 0;    // in m_bytes, behind the previous row's label
        std::size_t labelEnd = 0;  // in m_bytes
        std::int64_t number = 0;
    };

    std::string insertSql(std::size_t rows) const;
    void insert(Statement& statement);

    Connection& m_connection;
    std::string m_table;
    std::string m_columns;
    bool m_labelled;
    Statement m_full;  // for a full batch
    std::string m_bytes;  // the kept rows' keys and labels, one after the other
    std::vector<Row> m_rows;
};

}  // namespace engine::sqlite
