/*
 * Keeps name/value texts in vdb_state, a table created by the first store. read treats a missing
 * table as holding nothing. isSound accepts either no table or one whose shape matches kCreate
 * exactly, so Catalog::load can reject a vdb_state made some other way.
 */
#include "engine/sqlite/catalog/StateTable.h"

#include "engine/sqlite/sql/Connection.h"
#include "engine/sqlite/sql/Statement.h"

namespace engine::sqlite {

namespace {

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS vdb_state(name TEXT NOT NULL, value TEXT NOT NULL, "
    "PRIMARY KEY(name)) STRICT";

bool exists(Connection& connection) {
    Statement table(
        connection,
        "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'vdb_state'");
    return table.step() && table.columnInt(0) == 1;
}

// INSERT OR REPLACE keyed on name keeps one row per name. valueSql is either "?" bound to value,
// or an SQL expression, in which case value is null and only the name is bound.
void store(Connection& connection, const std::string& name, const std::string& valueSql,
           const std::string* value) {
    connection.exec(kCreate);
    Statement row(connection,
                  "INSERT OR REPLACE INTO vdb_state(name, value) VALUES (?, " + valueSql + ")");
    row.bindText(1, name);
    if (value) row.bindText(2, *value);
    row.run();
}

}  // namespace

std::string StateTable::read(Connection& connection, const std::string& name) {
    if (!exists(connection)) return {};
    Statement row(connection, "SELECT value FROM vdb_state WHERE name = ?");
    row.bindText(1, name);
    return row.step() ? row.columnText(0) : std::string();
}

void StateTable::write(Connection& connection, const std::string& name, const std::string& value) {
    store(connection, name, "?", &value);
}

void StateTable::renewId(Connection& connection, const std::string& name) {
    // The id is made inside SQLite: 16 random bytes rendered as 32 hex characters.
    store(connection, name, "hex(randomblob(16))", nullptr);
}

bool StateTable::isSound(Connection& connection) {
    if (!exists(connection)) return true;
    Statement strict(connection,
                     "SELECT strict FROM pragma_table_list WHERE schema = 'main' AND "
                     "name = 'vdb_state'");
    if (!strict.step() || strict.columnInt(0) != 1) return false;
    Statement info(connection,
                   "SELECT name, type, pk FROM pragma_table_info('vdb_state') ORDER BY cid");
    std::string columns;
    while (info.step()) {
        columns += info.columnText(0) + " " + info.columnText(1) + " " +
                   std::to_string(info.columnInt(2)) + ";";
    }
    // Each column renders as "name type pk;", so this text means name is the only key column,
    // value is not a key, and both are TEXT, in that order.
    return columns == "name TEXT 1;value TEXT 0;";
}

}  // namespace engine::sqlite
