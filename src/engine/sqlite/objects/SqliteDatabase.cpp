/*
 * Implements the engine's Database on top of a DatabaseState shared with the tables, and checks
 * that the state is open or writable before delegating or working through it. CreateDatabase
 * writes a copy of the catalog to a new file. PrepareKeyStorage drops the SQLite indexes in one
 * transaction, then marks them pending in memory. stateOf gives other objects the state of a
 * database only when it is this implementation.
 */
#include "engine/sqlite/objects/SqliteDatabase.h"

#include "engine/Error.h"
#include "engine/ErrorCodes.h"
#include "engine/sqlite/bulkload/DatabaseState.h"
#include "engine/sqlite/bulkload/TableState.h"
#include "engine/sqlite/catalog/Catalog.h"
#include "engine/sqlite/encryption/FileKeys.h"
#include "engine/sqlite/file/DatabaseFileWriter.h"
#include "engine/sqlite/objects/SqliteTables.h"
#include "engine/sqlite/sql/Transaction.h"
#include "engine/sqlite/text/Messages.h"

namespace engine::sqlite {

namespace {

// Only 16-bit and 32-bit integer variants count; number is written only when true is returned.
bool isInteger(const Variant& value, std::int32_t* number) {
    if (value.type() == Variant::Type::Int16)
        *number = value.int16();
    else if (value.type() == Variant::Type::Int32)
        *number = value.int32();
    else
        return false;
    return true;
}

Schema copyOfCatalog(const DatabaseState& database) {
    Schema data;
    data.users = database.users();
    for (const auto& table : database.tables()) {
        TableSpec def = table->def();
        // The copy lists every index as not pending, whatever state the source's indexes are in.
        for (IndexSpec& index : def.indexes) index.pending = false;
        data.tables.push_back(std::move(def));
    }
    return data;
}

}  // namespace

DatabaseState& stateOf(Database& database) {
    auto* ours = dynamic_cast<SqliteDatabase*>(&database);
    if (!ours) {
        throw Error(codes::InvalidArgument, messages::foreignDatabase());
    }
    ours->state().requireOpen();
    return ours->state();
}

SqliteDatabase::SqliteDatabase(std::shared_ptr<DatabaseState> database)
    : m_database(std::move(database)), m_tables(std::make_shared<SqliteTables>(m_database)) {}

SqliteDatabase::~SqliteDatabase() {
    // The state is shared with the tables object, which may outlive this one; closing it here ends
    // the database even while others still hold the state.
    m_database->close();
}

std::shared_ptr<engine::Tables> SqliteDatabase::Tables() {
    m_database->requireOpen();
    // Ends an open bulk batch, so that a failed write is reported to the caller at a step of
    // its own instead of being lost when the database is released.
    m_database->commitBatch();
    return m_tables;
}

ObjectRef SqliteDatabase::CreateDatabase(const std::string& path, const Variant& version,
                                         const Variant& options, const Variant&) {
    m_database->requireOpen();
    std::int32_t number = 0;
    // number is reused: version must be exactly 1, while options need only be an integer.
    if (!isInteger(version, &number) || number != 1 || !isInteger(options, &number)) {
        throw Error(codes::InvalidArgument, messages::createArguments());
    }
    // A copy of an encrypted file is encrypted under a key of its own, for the same logins.
    const FileKeys* keys = m_database->keys();
    writeDatabaseFile(path, copyOfCatalog(*m_database), m_database->path(),
                      keys ? keysForCopy(*keys) : nullptr);
    return std::make_shared<Object>();
}

void SqliteDatabase::KeyStorageAccess(bool enable) {
    m_database->setBulkMode(enable);
}

void SqliteDatabase::PrepareKeyStorage(bool keepIndexes) {
    m_database->requireWritable();
    m_database->commitBatch();
    // Keeping the indexes ends after the batch commit; nothing is dropped.
    if (keepIndexes) return;
    Connection& connection = m_database->connection();
    // Every drop and catalog mark is committed together, in one transaction, at the end.
    m_database->runAside([&] {
        Transaction prepare(connection, "prepare");
        for (const auto& table : m_database->tables()) {
            for (const IndexSpec& index : table->def().indexes) {
                connection.exec("DROP INDEX IF EXISTS " + indexSqlName(index.id));
                Catalog::setPending(connection, index.id, true);
            }
        }
        prepare.commit();
    });
    // The in-memory specs are marked only after the commit, so a throw above leaves them
    // unchanged.
    for (const auto& table : m_database->tables()) {
        for (IndexSpec& index : table->def().indexes) index.pending = true;
        table->keptIndexes().restart();
    }
}

std::string SqliteDatabase::CopyRecord() {
    return m_database->copyRecord();
}

void SqliteDatabase::SetCopyRecord(const std::string& record) {
    m_database->setCopyRecord(record);
}

std::string SqliteDatabase::ContentStamp() {
    return m_database->contentStamp();
}

}  // namespace engine::sqlite
