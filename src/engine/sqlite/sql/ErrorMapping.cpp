/*
 * Turns an SQLite result code into the engine's error code and message, and does so by throwing on
 * every path.
 */
#include "engine/sqlite/sql/ErrorMapping.h"

#include <sqlite3.h>

#include "engine/Error.h"
#include "engine/ErrorCodes.h"
#include "engine/sqlite/text/Messages.h"

namespace engine::sqlite {

void throwSqlite(int rc, sqlite3* db, const std::string& path) {
    // Prefers the connection's own last message. Without a connection, SQLite's fixed text for rc
    // is used.
    const std::string detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // Extended codes are tested before masking, because the low byte folds them into their primary
    // code. SQLITE_CONSTRAINT_UNIQUE & 0xff is SQLITE_CONSTRAINT, which would reach the default
    // IoError, and SQLITE_READONLY_ROLLBACK would become plain ReadOnly.
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) {
        throw Error(codes::DuplicateKey, messages::duplicateValue(detail));
    }
    if (rc == SQLITE_IOERR_AUTH) {  // an encrypted page did not open
        // When no path is given, the file name comes from the connection's main database.
        const char* file = db && path.empty() ? sqlite3_db_filename(db, "main") : nullptr;
        throw Error(codes::FileTampered, messages::fileTampered(file ? file : path));
    }
    if (rc == SQLITE_READONLY_ROLLBACK) {
        throw Error(codes::NeedsRecovery, messages::needsRecovery(path));
    }
    switch (rc & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            throw Error(codes::NotADatabase, messages::notADatabase(path));
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            throw Error(codes::FileLocked, messages::fileLocked(path));
        case SQLITE_READONLY:
            throw Error(codes::ReadOnly, messages::readOnly());
        case SQLITE_CANTOPEN:
            throw Error(codes::FileNotFound, messages::fileNotFound(path));
        case SQLITE_FULL:
            throw Error(codes::IoError, messages::diskFull());
        case SQLITE_IOERR:
            throw Error(codes::IoError, messages::ioError("Der Datenträger meldet einen Fehler."));
        default:
            throw Error(codes::IoError, messages::ioError(detail));
    }
}

}  // namespace engine::sqlite
