/*
 * Resolves index field names to table positions, and builds the SQL names for data tables, indexes
 * and columns from ids and positions only.
 */
#include "engine/sqlite/catalog/Schema.h"

#include <optional>

#include "engine/sqlite/text/NameFold.h"

namespace engine::sqlite {

namespace {

// The position of the field named name: an exact match first, then a case-insensitive one.
std::optional<int> positionOf(const TableSpec& table, const std::string& name) {
    // The exact pass runs first, so when two field names differ only in case, an exact spelling
    // picks its own field rather than the first folded match.
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
        if (table.fields[i].name == name) return static_cast<int>(i);
    }
    const std::string wanted = foldName(name);
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
        if (foldName(table.fields[i].name) == wanted) return static_cast<int>(i);
    }
    return std::nullopt;
}

}  // namespace

std::vector<int> fieldPositions(const TableSpec& table, const IndexSpec& index) {
    std::vector<int> positions;
    for (const std::string& name : index.fields) {
        if (const auto position = positionOf(table, name)) positions.push_back(*position);
    }
    return positions;
}

std::string dataTableName(std::int64_t tableId) {
    return "data_" + std::to_string(tableId);
}

std::string indexSqlName(std::int64_t indexId) {
    return "idx_" + std::to_string(indexId);
}

std::string columnName(int position) {
    return "f" + std::to_string(position);
}

// The separator goes only between items: {3} gives "f3", and an empty list gives an empty string.
std::string columnList(const std::vector<int>& positions, const std::string& separator) {
    std::string columns;
    for (int position : positions) {
        columns += (columns.empty() ? "" : separator) + columnName(position);
    }
    return columns;
}

std::string columnList(const TableSpec& table) {
    std::vector<int> positions;
    for (std::size_t i = 0; i < table.fields.size(); ++i) positions.push_back(static_cast<int>(i));
    return columnList(positions);
}

}  // namespace engine::sqlite
