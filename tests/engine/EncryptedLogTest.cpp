#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "TempDir.h"
#include "TestDatabase.h"
#include "engine/sqlite/SqliteEngine.h"
#include "engine/sqlite/encryption/CipherVfs.h"
#include "engine/sqlite/encryption/FileKeys.h"
#include "engine/sqlite/encryption/KeyHeaderFile.h"
#include "engine/sqlite/sql/Connection.h"
#include "engine/sqlite/sql/FileLocation.h"

namespace {

using namespace engine::sqlite;

std::int64_t single(Connection& connection, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(connection.handle(), sql.c_str(), -1, &statement, nullptr);
    const std::int64_t value =
        sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    return value;
}

// Folding the log back writes each page into the image as the log holds it sealed (CipherVfs.cpp):
// every page must open at its place afterwards, and a page changed after it came from the log
// must be written as changed, here once the file has left the log for a rollback journal.
TEST(EncryptedLogTest, PagesFoldedFromTheLogAndChangedAfterwardsReadBackAsLastWritten) {
    testsupport::TempDir dir;
    const std::string path = dir.file("geheim.vdb");
    createDatabase(path, {{{testsupport::kUser, testsupport::kPassword, {}}}, {}},
                   Protection::Encrypted);
    const KeysInUse inUse(
        unlockFile(*readKeyHeader(path), testsupport::kUser, testsupport::kPassword, path));
    const FileLocation location = uriLocation(path, {{kKeysParameter, inUse.name()}}, cipherVfs());
    constexpr int kRows = 60;  // about five to a page
    {
        Connection writing(location, SQLITE_OPEN_READWRITE);
        writing.exec("PRAGMA journal_mode=WAL; CREATE TABLE t(n INTEGER, tag INTEGER, b BLOB)");
        writing.exec("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " +
                     std::to_string(kRows) +
                     ") INSERT INTO t SELECT n, 0, randomblob(3000) FROM r");
        writing.exec("PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE");
        writing.exec("UPDATE t SET tag = n * 7");
    }
    Connection reading(location, SQLITE_OPEN_READONLY);
    EXPECT_EQ(single(reading,
                     "SELECT count(*) FROM pragma_integrity_check WHERE "
                     "integrity_check <> 'ok'"),
              0);
    EXPECT_EQ(single(reading, "SELECT count(*) FROM t WHERE tag = n * 7"), kRows);
}

}  // namespace
