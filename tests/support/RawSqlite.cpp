/*
 * Opens the tests' .vdb files straight through the SQLite C API, so tests can read, change, lock
 * and check them as any SQLite tool would. Each free function builds a short-lived RawConnection,
 * does one thing and lets the destructor close it. RawConnection reads the file's key header
 * first. Without one it opens the path plainly. With one it gets the file's keys through keysOf,
 * which caches them per file id for the whole program, and opens the file through the cipher VFS
 * with a URI that names those keys. WriteLock keeps one connection inside an immediate transaction
 * until it is destroyed.
 */
#include "RawSqlite.h"

#include <sqlite3.h>

#include <map>
#include <stdexcept>
#include <utility>

#include "TestDatabase.h"
#include "engine/sqlite/encryption/CipherVfs.h"
#include "engine/sqlite/encryption/FileKeys.h"
#include "engine/sqlite/encryption/KeyHeaderFile.h"
#include "engine/sqlite/sql/FileLocation.h"

namespace testsupport {

namespace {

using engine::sqlite::FileKeys;

// The keys of the encrypted file at path, unlocked by the first login of the tests' files that
// opens one of its slots. A file's keys are unlocked once: copies of a file share them.
std::shared_ptr<const FileKeys> keysOf(const engine::sqlite::key_header::KeyHeader& header,
                                       const std::string& path) {
    // Lives for the whole test program; operator[] adds an empty entry for a file id seen the
    // first time, and the reference lets the loop below store its result there.
    static std::map<engine::sqlite::key_header::FileId, std::shared_ptr<const FileKeys>> unlocked;
    std::shared_ptr<const FileKeys>& keys = unlocked[header.fileId];
    const std::pair<std::string, std::string> logins[] = {
        {kUser, kPassword}, {kTargetUser, kTargetPassword}, {"ADMIN", kDemoPassword}};
    // Logins are tried in the listed order and only while no keys are held, so a cached entry
    // skips every unlock and the first login that opens a slot ends the search.
    for (const auto& [user, password] : logins) {
        if (!keys) keys = engine::sqlite::unlockFile(header, user, password, path);
    }
    // The empty entry stays in the map, so a later call for the same file id tries every login
    // again.
    if (!keys) throw std::runtime_error("no login of the tests opens " + path);
    return keys;
}

sqlite3* openFile(const engine::sqlite::FileLocation& location, int flags) {
    sqlite3* db = nullptr;
    // The location's own flags are added to the caller's; a null vfs selects SQLite's default VFS.
    if (sqlite3_open_v2(location.name.c_str(), &db, flags | location.flags, location.vfs) !=
        SQLITE_OK) {
        // On failure SQLite usually still returns a handle that holds the message and must be
        // closed; db is null only when no handle could be allocated, and closing a null handle
        // does nothing.
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + location.path + ": " + message);
    }
    return db;
}

// The first column of the first row of sql with text bound to its one parameter.
std::string firstValue(sqlite3* db, const std::string& sql, const std::string& text) {
    sqlite3_stmt* statement = nullptr;
    std::string value;
    bool found = false;
    // The conditions short-circuit: if prepare fails, statement stays null and the finalize below
    // does nothing; a failed bind or a query without rows also ends in the throw below.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_bind_text(statement, 1, text.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        found = true;
        value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
    if (!found) throw std::runtime_error(sql + ": nothing for " + text);
    return value;
}

}  // namespace

RawConnection::RawConnection(const std::string& path, int flags) {
    // A file without a key header is a plain SQLite file and opens under its own path with no
    // extra flags and the default VFS.
    const auto header = engine::sqlite::readKeyHeader(path);
    if (!header) {
        m_db = openFile({path, 0, nullptr, path}, flags);
        return;
    }
    // The keys are registered before the open, so the cipher VFS can find them under
    // m_keys->name(), which the URI passes as the kKeysParameter value.
    m_keys = std::make_unique<engine::sqlite::KeysInUse>(keysOf(*header, path));
    m_db = openFile(
        engine::sqlite::uriLocation(path, {{engine::sqlite::kKeysParameter, m_keys->name()}},
                                    engine::sqlite::cipherVfs()),
        flags);
}

// Closing in the body, before the members are destroyed, keeps m_keys alive for as long as the
// handle is open.
RawConnection::~RawConnection() {
    sqlite3_close(m_db);
}

void RawConnection::exec(const std::string& sql) {
    char* message = nullptr;
    // SQLite allocates message itself, so it is released with sqlite3_free; when no message was
    // given, the connection's last error text is used.
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : sqlite3_errmsg(m_db);
        sqlite3_free(message);
        throw std::runtime_error(sql + ": " + text);
    }
}

// Resolves names through the engine's catalog: the table's id from vdb_tables gives "data_<id>",
// and the field's position from vdb_fields in that table gives "f<position>". Table id 3 and a
// field at position 1 yield "data_3" and "f1".
std::string storedName(const std::string& path, const std::string& table,
                       const std::string& field) {
    const RawConnection connection(path, SQLITE_OPEN_READONLY);
    sqlite3* db = connection.handle();
    const std::string id = firstValue(db, "SELECT id FROM vdb_tables WHERE name = ?", table);
    if (field.empty()) return "data_" + id;
    // The id comes from the catalog itself, so it is joined into the SQL as text; only the field
    // name is bound.
    return "f" + firstValue(
                     db, "SELECT position FROM vdb_fields WHERE table_id = " + id + " AND name = ?",
                     field);
}

void execSql(const std::string& path, const std::string& sql) {
    // The temporary lives until the end of the statement, so the file is closed again before
    // execSql returns.
    RawConnection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE).exec(sql);
}

std::vector<std::vector<std::string>> queryRows(const std::string& path, const std::string& sql) {
    const RawConnection connection(path, SQLITE_OPEN_READONLY);
    sqlite3* db = connection.handle();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sql + ": " + sqlite3_errmsg(db));
    }
    std::vector<std::vector<std::string>> rows;
    int rc;
    // emplace_back returns the new row, which is then filled column by column, each column as
    // text.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        std::vector<std::string>& row = rows.emplace_back();
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            const unsigned char* text = sqlite3_column_text(statement, column);
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
    }
    // The error text is taken before finalize; a loop that stopped with anything other than
    // SQLITE_DONE becomes an exception once the statement is released.
    const std::string message = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    if (!message.empty()) throw std::runtime_error(sql + ": " + message);
    return rows;
}

std::string integrityCheck(const std::string& path) {
    const RawConnection connection(path, SQLITE_OPEN_READONLY);
    sqlite3* db = connection.handle();
    sqlite3_stmt* statement = nullptr;
    std::string report;
    // A failed prepare leaves statement null, which skips the loop and the step check and returns
    // the prepare error as the report.
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) != SQLITE_OK) {
        report = sqlite3_errmsg(db);
    }
    int rc;
    // Each result row is one line of the report, joined with newlines, so a sound file gives the
    // single line "ok".
    while (statement && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        report += (report.empty() ? "" : "\n") +
                  std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    if (statement && rc != SQLITE_DONE) report += sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    return report;
}

std::int64_t pageOffset(const std::string& path, std::int64_t page) {
    // Pages count from 1: with a page size of 4096, page 3 starts at byte 8192 of the image. An
    // encrypted file's image sits behind its key header, so that offset goes through fileOffset.
    const std::int64_t imageOffset =
        (page - 1) * std::stoll(queryRows(path, "PRAGMA page_size").at(0).at(0));
    return engine::sqlite::readKeyHeader(path)
               ? engine::sqlite::image_layout::fileOffset(imageOffset)
               : imageOffset;
}

WriteLock::WriteLock(const std::string& path) : m_connection(path, SQLITE_OPEN_READWRITE) {
    // BEGIN IMMEDIATE takes the write lock at once rather than at the first write; if another
    // connection already holds it, exec throws and the constructor fails.
    m_connection.exec("BEGIN IMMEDIATE");
}

WriteLock::~WriteLock() {
    // The result is ignored so the destructor cannot throw; the rollback drops the lock, and
    // m_connection closes afterwards.
    sqlite3_exec(m_connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace testsupport
