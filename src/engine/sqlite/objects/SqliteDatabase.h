#pragma once

#include <memory>
#include <string>

#include "engine/Database.h"

namespace engine::sqlite {

class DatabaseState;
class SqliteTables;

// An open database file stored in SQLite (the contract, bulk loading included, is
// engine::Database's). PrepareKeyStorage(false) drops the SQLite index of every index and
// records it as pending in the catalog; the batch size and age are DatabaseState's.
class SqliteDatabase : public Database {
public:
    explicit SqliteDatabase(std::shared_ptr<DatabaseState> database);
    ~SqliteDatabase() override;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    std::shared_ptr<engine::Tables> Tables() override;  // the same object every time

    // version must be the integer 1 and options an integer (ignored), else InvalidArgument;
    // reserved is ignored. Users are copied with their password hashes; a copy of an encrypted
    // file is encrypted under a key of its own, opened by the same users with the same
    // passwords. Throws FileExists, CannotCreate (e.g. a missing folder). Returns a placeholder
    // object.
    ObjectRef CreateDatabase(const std::string& path, const Variant& version,
                             const Variant& options, const Variant& reserved) override;

    void KeyStorageAccess(bool enable) override;
    void PrepareKeyStorage(bool keepIndexes) override;

    std::string CopyRecord() override;
    void SetCopyRecord(const std::string& record) override;
    std::string ContentStamp() override;

    DatabaseState& state() noexcept { return *m_database; }

private:
    std::shared_ptr<DatabaseState> m_database;
    std::shared_ptr<SqliteTables> m_tables;
};

// The state of database, one of ours and open; InvalidArgument otherwise.
DatabaseState& stateOf(Database& database);

}  // namespace engine::sqlite
