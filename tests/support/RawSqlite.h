#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace engine::sqlite {
class KeysInUse;
}

// Plain SQLite access, beside our engine: to make foreign files, change files behind the
// engine's back, hold a file's write lock and check a file's structure as any SQLite reader
// would. It reads and writes either kind of file: an encrypted one through the engine's cipher
// layer, with the keys that a login of the tests' files unlocks (kUser, kTargetUser or the
// demo's ADMIN / kDemoPassword).
namespace testsupport {

// A connection to the file at path, opened with SQLite's flags (a missing file, created with
// SQLITE_OPEN_CREATE, is a plain one). Throws std::runtime_error when it does not open.
class RawConnection {
public:
    RawConnection(const std::string& path, int flags);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    sqlite3* handle() const { return m_db; }
    // Runs sql; throws std::runtime_error on failure.
    void exec(const std::string& sql);

private:
    std::unique_ptr<engine::sqlite::KeysInUse> m_keys;  // an encrypted file's, while open
    sqlite3* m_db = nullptr;
};

// Runs sql on the file, creating it when missing. Throws std::runtime_error on failure.
void execSql(const std::string& path, const std::string& sql);

// The rows of a query on the file opened read-only, each column as text (NULL as ""). Throws
// std::runtime_error on failure.
std::vector<std::vector<std::string>> queryRows(const std::string& path, const std::string& sql);

// The name under which the engine stores a table's records ("data_3"), and with field given
// that of the field's column ("f1"), for changes made behind the engine's back. Throws
// std::runtime_error when the catalog lacks them.
std::string storedName(const std::string& path, const std::string& table,
                       const std::string& field = {});

// "ok" for a sound file, otherwise what PRAGMA integrity_check (read-only open) reports.
std::string integrityCheck(const std::string& path);

// Where page number page (1: the first) of the file's SQLite image begins in the file at path:
// behind the key header in an encrypted file.
std::int64_t pageOffset(const std::string& path, std::int64_t page);

// A second connection holding the file's write lock (BEGIN IMMEDIATE) while it lives.
class WriteLock {
public:
    explicit WriteLock(const std::string& path);  // throws std::runtime_error
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

private:
    RawConnection m_connection;
};

}  // namespace testsupport
