#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The one description of a database's tables, fields, indexes and users: what a caller gives to
// create a file, what the catalog stores and loads, and what an open database works from.
namespace engine::sqlite {

enum class FieldType { Text, Int16, Int32, Bool };

// A field's position in its table's list is its place in every record: column f<position>.
struct FieldSpec {
    std::string name;
    FieldType type = FieldType::Text;
    std::int32_t size = 255;  // maximum characters, text fields only
};

struct IndexSpec {
    std::string name;
    std::string displayName;          // empty: the name
    std::vector<std::string> fields;  // field names, most significant first
    bool unique = false;
    // Dropped since a bulk load ("suspended" to the user) until a rebuild succeeds; a new
    // file's indexes are all built.
    bool pending = false;
    std::int64_t id = 0;  // the catalog's id, once stored: the SQL index idx_<id>
};

struct TableSpec {
    std::string name;
    std::string displayName;  // empty: the name
    std::vector<FieldSpec> fields;
    std::vector<IndexSpec> indexes;
    std::int64_t id = 0;  // the catalog's id, once stored: the SQL table data_<id>
};

struct UserSpec {
    std::string name;
    std::string password;      // only on the way into a new file; never stored or read back
    std::string passwordHash = {};  // as stored (crypto_pwhash_str form); empty on the way in
};

struct Schema {
    std::vector<UserSpec> users;
    std::vector<TableSpec> tables;
};

// The positions in table of index's fields, in index order, each name matched exactly first,
// then case-insensitively; a name table lacks is left out.
std::vector<int> fieldPositions(const TableSpec& table, const IndexSpec& index);

// SQL names of a table's storage; never derived from names found in a file.
std::string dataTableName(std::int64_t tableId);
std::string indexSqlName(std::int64_t indexId);
std::string columnName(int position);
// The columns of these field positions, joined by separator: "f0, f2".
std::string columnList(const std::vector<int>& positions, const std::string& separator = ", ");
// The columns of every field of table, in field order.
std::string columnList(const TableSpec& table);

}  // namespace engine::sqlite
