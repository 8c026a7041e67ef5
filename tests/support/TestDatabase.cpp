/*
 * Makes and reads .vdb files through the engine itself, with the file kind read once from
 * VDB_TEST_FILES. fileProtection decides the kind that every other helper uses. createVdb gives
 * each file the kUser login, and appendRows and readRows log in with it through openTable.
 */
#include "TestDatabase.h"

#include <cstdlib>
#include <stdexcept>

#include "engine/Database.h"
#include "engine/ErrorCodes.h"
#include "engine/Field.h"
#include "engine/Fields.h"
#include "engine/Table.h"
#include "engine/Tables.h"

namespace testsupport {

namespace {

// database is an out-parameter so that the caller keeps the Database alive while it uses the
// returned table.
std::shared_ptr<engine::Table> openTable(const std::string& path, const std::string& table,
                                         std::int32_t flags,
                                         std::shared_ptr<engine::Database>& database) {
    database = engine::sqlite::createServer()->OpenDatabase(path, kUser, kPassword, flags);
    return database->Tables()->Item(engine::Variant(table));
}

}  // namespace

engine::sqlite::Protection fileProtection() {
    // The environment is read on the first call only; if the initializer throws, the static stays
    // uninitialized and the next call reads the variable again.
    static const engine::sqlite::Protection protection = [] {
        const char* kind = std::getenv("VDB_TEST_FILES");
        const std::string name = kind ? kind : "";
        if (name == "encrypted") return engine::sqlite::Protection::Encrypted;
        if (name.empty() || name == "plain") return engine::sqlite::Protection::Plain;
        throw std::invalid_argument("VDB_TEST_FILES is neither encrypted nor plain: " + name);
    }();
    return protection;
}

bool encryptedFiles() {
    return fileProtection() == engine::sqlite::Protection::Encrypted;
}

std::int32_t changedPagesError() {
    return encryptedFiles() ? engine::codes::FileTampered : engine::codes::NotADatabase;
}

std::vector<std::string> forFileKind(std::vector<std::string> arguments) {
    // Only create and demo make files. For plain files {"create", "x.vdb"} becomes {"create",
    // "--unencrypted", "x.vdb"}; any other command, or an empty list, comes back unchanged.
    const bool makesAFile =
        !arguments.empty() && (arguments.front() == "create" || arguments.front() == "demo");
    if (makesAFile && !encryptedFiles()) arguments.insert(arguments.begin() + 1, "--unencrypted");
    return arguments;
}

void createVdb(const std::string& path, const std::vector<engine::sqlite::TableSpec>& tables) {
    createVdb(path, tables, fileProtection());
}

void createVdb(const std::string& path, const std::vector<engine::sqlite::TableSpec>& tables,
               engine::sqlite::Protection protection) {
    engine::sqlite::Schema schema;
    schema.users.push_back({kUser, kPassword});
    schema.tables = tables;
    engine::sqlite::createDatabase(path, schema, protection);
}

void appendRows(const std::string& path, const std::string& table, const std::vector<Row>& rows) {
    std::shared_ptr<engine::Database> database;
    auto target = openTable(path, table, 0, database);
    auto fields = target->Fields();
    // One transaction around all rows, so a row that is refused keeps the rows before it from
    // being stored too.
    engine::sqlite::inTransaction(*database, [&] {
        for (const Row& row : rows) {
            target->AddNew(target->NewRecordBuffer(0));
            // Fields past the row's length keep whatever the new record buffer holds, so a row
            // with only an ID leaves the other fields unset.
            for (std::size_t i = 0; i < row.size(); ++i) {
                fields->ItemAt(static_cast<std::int32_t>(i))->SetValue(row[i]);
            }
            target->Update(32);
        }
    });
}

std::vector<Row> readRows(const std::string& path, const std::string& table) {
    std::shared_ptr<engine::Database> database;
    auto source = openTable(path, table, engine::open_flags::ReadOnly, database);
    auto fields = source->Fields();
    std::vector<Row> rows;
    // Walks from the first record one step at a time until Eof; each row collects every field's
    // Value in field order.
    for (source->MoveFirst(32); !source->Eof(); source->Move(1, 32)) {
        Row row;
        for (std::int32_t i = 0; i < fields->Count(); ++i)
            row.push_back(fields->ItemAt(i)->Value());
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace testsupport
