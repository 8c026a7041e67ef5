/*
 * Lays out and checks the catalog tables that describe a database file, along with the data tables
 * and indexes they name. write stamps the file's id and format version, creates the five catalog
 * tables, writes each table's rows, data table and indexes, and then stores the users. load first
 * checks the whole file frame, then reads tables, fields and indexes in stored order. It links
 * fields and indexes to their tables through a map of ids, then matches each data table's columns
 * to its fields. Any mismatch, and most engine errors, leave load as NotADatabase naming the path.
 */
#include "engine/sqlite/catalog/Catalog.h"

#include <array>
#include <map>
#include <utility>
#include <vector>

#include "engine/Error.h"
#include "engine/ErrorCodes.h"
#include "engine/sqlite/catalog/StateTable.h"
#include "engine/sqlite/sql/Connection.h"
#include "engine/sqlite/sql/Statement.h"
#include "engine/sqlite/text/Messages.h"

namespace engine::sqlite {

namespace {

using Columns = std::vector<std::pair<std::string, std::string>>;  // name, declared type

// constraints is appended verbatim after the last column, so it starts with a comma or is empty.
struct CatalogTable {
    const char* name;
    Columns columns;
    const char* constraints;
};

// Built once on first use. write() creates tables from this list and checkFileFrame() compares
// against it, so editing a column changes both what new files get and what existing files must
// match to load.
const std::vector<CatalogTable>& catalogTables() {
    static const std::vector<CatalogTable> tables = {
        {"vdb_tables",
         {{"id", "INTEGER"}, {"name", "TEXT"}, {"display_name", "TEXT"}, {"position", "INTEGER"}},
         ", PRIMARY KEY(id)"},
        {"vdb_fields",
         {{"table_id", "INTEGER"},
          {"position", "INTEGER"},
          {"name", "TEXT"},
          {"type", "TEXT"},
          {"size", "INTEGER"}},
         ", PRIMARY KEY(table_id, position)"},
        {"vdb_indexes",
         {{"id", "INTEGER"},
          {"table_id", "INTEGER"},
          {"position", "INTEGER"},
          {"name", "TEXT"},
          {"display_name", "TEXT"},
          {"is_unique", "INTEGER"},
          {"pending", "INTEGER"}},
         ", PRIMARY KEY(id)"},
        {"vdb_index_fields",
         {{"index_id", "INTEGER"}, {"seq", "INTEGER"}, {"field_position", "INTEGER"}},
         ", PRIMARY KEY(index_id, seq)"},
        {"vdb_users", {{"name", "TEXT"}, {"password_hash", "TEXT"}}, ""},
    };
    return tables;
}

// vdb_fields.type holds these names. typeName and parseType both scan this list, so a FieldType
// missing here cannot be loaded back.
constexpr std::array<std::pair<FieldType, const char*>, 4> kTypeNames = {{
    {FieldType::Text, "text"},
    {FieldType::Int16, "int16"},
    {FieldType::Int32, "int32"},
    {FieldType::Bool, "bool"},
}};

const char* typeName(FieldType type) {
    for (const auto& [known, name] : kTypeNames) {
        if (known == type) return name;
    }
    return "";
}

const char* sqlType(FieldType type) {
    return type == FieldType::Text ? "TEXT" : "INTEGER";
}

// Catalog columns are NOT NULL; data columns hold NULL for a field without a value.
std::string createTableSql(const std::string& name, const Columns& columns,
                           const std::string& constraints, bool notNull) {
    // Example: name data_3, columns {(f0, TEXT), (f1, INTEGER)}, no constraints and notNull false
    // give "CREATE TABLE data_3(f0 TEXT, f1 INTEGER) STRICT".
    std::string sql = "CREATE TABLE " + name + "(";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        sql += (i ? ", " : "") + columns[i].first + " " + columns[i].second;
        if (notNull) sql += " NOT NULL";
    }
    return sql + constraints + ") STRICT";
}

Columns dataColumns(const TableSpec& table) {
    Columns columns;
    for (std::size_t position = 0; position < table.fields.size(); ++position) {
        columns.emplace_back(columnName(static_cast<int>(position)),
                             sqlType(table.fields[position].type));
    }
    return columns;
}

// Thrown at the first mismatch; load() turns it into the NotADatabase error.
struct Mismatch {};

void expect(bool condition) {
    if (!condition) throw Mismatch{};
}

// Passes only when the table is in the main schema, is STRICT, and has exactly these columns and
// declared types in cid order. A missing, extra or reordered column fails, and so does a table
// that does not exist, because its first step finds no row.
void expectColumns(Connection& connection, const std::string& table, const Columns& expected) {
    Statement strict(connection,
                     "SELECT strict FROM pragma_table_list WHERE schema = 'main' AND name = ?");
    strict.bindText(1, table);
    expect(strict.step() && strict.columnInt(0) == 1);
    Statement info(connection, "SELECT name, type FROM pragma_table_info(?) ORDER BY cid");
    info.bindText(1, table);
    Columns actual;
    while (info.step()) actual.emplace_back(info.columnText(0), info.columnText(1));
    expect(actual == expected);
}

std::int64_t pragmaValue(Connection& connection, const std::string& pragma) {
    Statement statement(connection, "PRAGMA " + pragma);
    expect(statement.step() && statement.columnType(0) == Statement::ColumnType::Integer);
    return statement.columnInt(0);
}

// These checks run before any catalog row is read. The application id and format version must be
// the ones write() set. The file may hold no trigger or view at all, the five catalog tables must
// have their exact shapes, and any vdb_state must be the one StateTable makes.
void checkFileFrame(Connection& connection) {
    expect(pragmaValue(connection, "application_id") == Catalog::kApplicationId);
    expect(pragmaValue(connection, "user_version") == Catalog::kFormatVersion);
    Statement foreign(connection,
                      "SELECT count(*) FROM sqlite_schema WHERE type IN ('trigger', 'view')");
    expect(foreign.step() && foreign.columnInt(0) == 0);
    for (const CatalogTable& table : catalogTables()) {
        expectColumns(connection, table.name, table.columns);
    }
    expect(StateTable::isSound(connection));
}

FieldType parseType(const std::string& name) {
    for (const auto& [type, known] : kTypeNames) {
        if (name == known) return type;
    }
    throw Mismatch{};
}

// Tables keep their stored position order; fields and indexes are attached later by table id.
std::vector<TableSpec> loadTables(Connection& connection) {
    std::vector<TableSpec> tables;
    Statement rows(connection, "SELECT id, name, display_name FROM vdb_tables ORDER BY position");
    while (rows.step()) {
        TableSpec table;
        table.id = rows.columnInt(0);
        table.name = rows.columnText(1);
        table.displayName = rows.columnText(2);
        expect(table.id > 0 && !table.name.empty());  // ids name the data tables: data_<id>
        tables.push_back(std::move(table));
    }
    return tables;
}

// A field row with an unknown table_id fails. Rows arrive ordered by table and position, and each
// position must equal the number of fields already attached, so positions must run 0, 1, 2…
// without gaps. For example, positions 0 and 2 fail at 2, where 1 was expected.
void loadFields(Connection& connection, std::map<std::int64_t, TableSpec*>& byId) {
    Statement rows(connection,
                   "SELECT table_id, position, name, type, size FROM vdb_fields "
                   "ORDER BY table_id, position");
    while (rows.step()) {
        auto found = byId.find(rows.columnInt(0));
        expect(found != byId.end());
        TableSpec& table = *found->second;
        FieldSpec field;
        expect(rows.columnInt(1) == static_cast<std::int64_t>(table.fields.size()));
        field.name = rows.columnText(2);
        field.type = parseType(rows.columnText(3));
        const std::int64_t size = rows.columnInt(4);
        expect(!field.name.empty());
        // A non-text field's stored size is ignored and loaded as 0.
        expect(field.type != FieldType::Text || (size >= 1 && size <= Catalog::kMaxTextSize));
        field.size = static_cast<std::int32_t>(field.type == FieldType::Text ? size : 0);
        table.fields.push_back(std::move(field));
    }
}

// Fields must already be loaded, because stored field positions are turned back into names here.
// The statement parts is prepared once, then rebound and reset for each index.
void loadIndexes(Connection& connection, std::map<std::int64_t, TableSpec*>& byId) {
    Statement rows(connection,
                   "SELECT id, table_id, name, display_name, is_unique, pending FROM vdb_indexes "
                   "ORDER BY table_id, position");
    Statement parts(connection,
                    "SELECT field_position FROM vdb_index_fields WHERE index_id = ? ORDER BY seq");
    while (rows.step()) {
        auto found = byId.find(rows.columnInt(1));
        expect(found != byId.end());
        TableSpec& table = *found->second;
        IndexSpec index;
        index.id = rows.columnInt(0);
        index.name = rows.columnText(2);
        index.displayName = rows.columnText(3);
        index.unique = rows.columnInt(4) != 0;
        index.pending = rows.columnInt(5) != 0;
        parts.bindInt(1, index.id);
        while (parts.step()) {
            const std::int64_t position = parts.columnInt(0);
            expect(position >= 0 && position < static_cast<std::int64_t>(table.fields.size()));
            index.fields.push_back(table.fields[static_cast<std::size_t>(position)].name);
        }
        parts.reset();
        // This check runs after the parts loop, so an index without vdb_index_fields rows is
        // rejected.
        expect(index.id > 0 && !index.name.empty() && !index.fields.empty());
        table.indexes.push_back(std::move(index));
    }
}

// Users come back in insertion order. Their password stays empty, since only the hash is stored.
std::vector<UserSpec> loadUsers(Connection& connection) {
    std::vector<UserSpec> users;
    Statement rows(connection, "SELECT name, password_hash FROM vdb_users ORDER BY rowid");
    while (rows.step()) users.push_back({rows.columnText(0), {}, rows.columnText(1)});
    return users;
}

// Writes one vdb_tables row, then one vdb_fields row per field, reusing the statement field with
// all parameters rebound. Only after that does it create the empty data table.
void writeTable(Connection& connection, const TableSpec& table, std::int64_t position) {
    Statement row(connection,
                  "INSERT INTO vdb_tables(id, name, display_name, position) VALUES (?, ?, ?, ?)");
    row.bindInt(1, table.id);
    row.bindText(2, table.name);
    row.bindText(3, table.displayName);
    row.bindInt(4, position);
    row.run();
    Statement field(connection,
                    "INSERT INTO vdb_fields(table_id, position, name, type, size) "
                    "VALUES (?, ?, ?, ?, ?)");
    // This loop's position is the field's place in the table and shadows the table's position,
    // which is already bound above.
    for (std::size_t position = 0; position < table.fields.size(); ++position) {
        const FieldSpec& def = table.fields[position];
        field.bindInt(1, table.id);
        field.bindInt(2, static_cast<std::int64_t>(position));
        field.bindText(3, def.name);
        field.bindText(4, typeName(def.type));
        field.bindInt(5, def.size);
        field.run();
    }
    connection.exec(createTableSql(dataTableName(table.id), dataColumns(table), "", false));
}

// pending is written as 0. seq numbers the resolved positions in index order, which loadIndexes
// reads back with ORDER BY seq.
void writeIndex(Connection& connection, const TableSpec& table, const IndexSpec& index,
                std::int64_t position) {
    Statement row(connection,
                  "INSERT INTO vdb_indexes(id, table_id, position, name, display_name, is_unique, "
                  "pending) VALUES (?, ?, ?, ?, ?, ?, 0)");
    row.bindInt(1, index.id);
    row.bindInt(2, table.id);
    row.bindInt(3, position);
    row.bindText(4, index.name);
    row.bindText(5, index.displayName);
    row.bindInt(6, index.unique ? 1 : 0);
    row.run();
    Statement part(connection,
                   "INSERT INTO vdb_index_fields(index_id, seq, field_position) VALUES (?, ?, ?)");
    const std::vector<int> positions = fieldPositions(table, index);
    for (std::size_t seq = 0; seq < positions.size(); ++seq) {
        part.bindInt(1, index.id);
        part.bindInt(2, static_cast<std::int64_t>(seq));
        part.bindInt(3, positions[seq]);
        part.run();
    }
    connection.exec(Catalog::createIndexSql(table, index));
}

}  // namespace

void Catalog::write(Connection& connection, const Schema& data) {
    connection.exec("PRAGMA application_id = " + std::to_string(kApplicationId) +
                    "; PRAGMA user_version = " + std::to_string(kFormatVersion) + ";");
    for (const CatalogTable& table : catalogTables()) {
        connection.exec(createTableSql(table.name, table.columns, table.constraints, true));
    }
    for (std::size_t t = 0; t < data.tables.size(); ++t) {
        const TableSpec& table = data.tables[t];
        writeTable(connection, table, static_cast<std::int64_t>(t));
        for (std::size_t i = 0; i < table.indexes.size(); ++i) {
            writeIndex(connection, table, table.indexes[i], static_cast<std::int64_t>(i));
        }
    }
    writeUsers(connection, data.users);
}

// The DELETE comes first, so the table ends up holding exactly users, in the given order; an empty
// list empties it.
void Catalog::writeUsers(Connection& connection, const std::vector<UserSpec>& users) {
    connection.exec("DELETE FROM vdb_users");
    Statement user(connection, "INSERT INTO vdb_users(name, password_hash) VALUES (?, ?)");
    for (const UserSpec& record : users) {
        user.bindText(1, record.name);
        user.bindText(2, record.passwordHash);
        user.run();
    }
}

void Catalog::setPasswordHash(Connection& connection, const UserSpec& user) {
    Statement update(connection, "UPDATE vdb_users SET password_hash = ? WHERE name = ?");
    update.bindText(1, user.passwordHash);
    update.bindText(2, user.name);
    update.run();
}

Schema Catalog::load(Connection& connection, const std::string& path) {
    try {
        checkFileFrame(connection);
        Schema data;
        data.tables = loadTables(connection);
        std::map<std::int64_t, TableSpec*> byId;
        // byId holds pointers into data.tables, and they stay valid because the vector is not
        // resized afterwards. A repeated table id collapses in the map and fails the size check.
        for (TableSpec& table : data.tables) byId[table.id] = &table;
        expect(byId.size() == data.tables.size());
        loadFields(connection, byId);
        loadIndexes(connection, byId);
        for (const TableSpec& table : data.tables) {
            expect(!table.fields.empty());
            expectColumns(connection, dataTableName(table.id), dataColumns(table));
        }
        data.users = loadUsers(connection);
        return data;
    } catch (const Mismatch&) {
        throw Error(codes::NotADatabase, messages::notADatabase(path));
    } catch (const Error& error) {
        // These three codes pass through unchanged; any other engine::Error becomes NotADatabase.
        if (error.code() == codes::FileLocked || error.code() == codes::NeedsRecovery ||
            error.code() == codes::FileTampered) {
            throw;
        }
        throw Error(codes::NotADatabase, messages::notADatabase(path));
    }
}

// Only the flag is stored; the SQLite index itself is not created or dropped here.
void Catalog::setPending(Connection& connection, std::int64_t indexId, bool pending) {
    Statement update(connection, "UPDATE vdb_indexes SET pending = ? WHERE id = ?");
    update.bindInt(1, pending ? 1 : 0);
    update.bindInt(2, indexId);
    update.run();
}

// Example: a unique index with id 4 on fields at positions 2 and 0 of table 3 gives "CREATE UNIQUE
// INDEX idx_4 ON data_3(f2, f0)".
std::string Catalog::createIndexSql(const TableSpec& table, const IndexSpec& index) {
    std::string sql = std::string(index.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
                      indexSqlName(index.id) + " ON " + dataTableName(table.id) + "(";
    return sql + columnList(fieldPositions(table, index)) + ")";
}

}  // namespace engine::sqlite
