/*
 * Checks that nothing is at path and that its folder exists, then builds the file under a
 * temporary name, plain or encrypted. It copies the model's permission bits and links the file to
 * path without replacing anything. Errors other than FileExists and CannotCreate are rewrapped as
 * CannotCreate carrying their description.
 */
#include "engine/sqlite/file/DatabaseFileWriter.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

#include "engine/Error.h"
#include "engine/ErrorCodes.h"
#include "engine/Utf8Path.h"
#include "engine/sqlite/catalog/Catalog.h"
#include "engine/sqlite/encryption/CipherVfs.h"
#include "engine/sqlite/encryption/FileKeys.h"
#include "engine/sqlite/encryption/KeyHeaderFile.h"
#include "engine/sqlite/file/FileMoves.h"
#include "engine/sqlite/file/FilePermissions.h"
#include "engine/sqlite/file/TemporaryFile.h"
#include "engine/sqlite/sql/Connection.h"
#include "engine/sqlite/sql/Transaction.h"
#include "engine/sqlite/text/Messages.h"

namespace engine::sqlite {

namespace {

namespace fs = std::filesystem;

bool somethingAt(const fs::path& path) {
    std::error_code error;
    // symlink_status counts a dangling link as something; a failed lookup yields a type other than
    // not_found and counts too.
    return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

// Large pages: a copy of millions of records reads and writes a quarter of the pages it would
// at SQLite's default size.
constexpr int kPageSize = 16384;

void writeCatalog(Connection& connection, const Schema& data) {
    // page_size must be set before the first write, which here is the catalog's transaction.
    connection.exec("PRAGMA page_size=" + std::to_string(kPageSize) +
                    "; PRAGMA journal_mode=DELETE");
    Transaction transaction(connection);
    Catalog::write(connection, data);
    transaction.commit();
}

void buildPlainFile(const fs::path& file, const Schema& data) {
    Connection connection(utf8Of(file), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    writeCatalog(connection, data);
}

// The key header first, then the image through the cipher layer, each page with room for its
// nonce and tag; the users live in the key header only.
void buildEncryptedFile(const fs::path& file, const Schema& data, std::shared_ptr<FileKeys> keys) {
    const std::string path = utf8Of(file);
    // Set before createKeyHeaderFile so the header records the page size the image will use.
    keys->header.pageSize = kPageSize;
    createKeyHeaderFile(path, *keys);
    // inUse is declared before connection and so outlives it; the connection reaches the keys
    // through inUse's name in the URI.
    const KeysInUse inUse(keys);
    Connection connection(uriLocation(path, {{kKeysParameter, inUse.name()}}, cipherVfs()),
                          SQLITE_OPEN_READWRITE);
    int reserved = key_header::kReservedBytes;
    // Set before any page is written, so every page leaves kReservedBytes at its end for the nonce
    // and tag that PageCipher writes there.
    sqlite3_file_control(connection.handle(), "main", SQLITE_FCNTL_RESERVE_BYTES, &reserved);
    Schema withoutUsers = data;
    // The users are stored only in the key header.
    withoutUsers.users.clear();
    writeCatalog(connection, withoutUsers);
}

void moveInPlace(const fs::path& from, const std::string& to) {
    const std::error_code error = renameWithoutReplacing(from, pathFromUtf8(to));
    if (!error) return;
    if (error == std::errc::file_exists) throw Error(codes::FileExists, messages::fileExists(to));
    throw Error(codes::CannotCreate, messages::cannotCreate(to, error.message()));
}

}  // namespace

void writeDatabaseFile(const std::string& path, const Schema& data, const std::string& model,
                       std::shared_ptr<FileKeys> keys) {
    // This early check is not the last word: a file appearing later is still caught as file_exists
    // when the file is moved into place.
    if (somethingAt(pathFromUtf8(path))) throw Error(codes::FileExists, messages::fileExists(path));
    std::error_code error;
    const fs::path target = fs::absolute(pathFromUtf8(path), error);
    if (path.empty() || error || !fs::is_directory(target.parent_path(), error)) {
        throw Error(codes::CannotCreate,
                    messages::cannotCreate(path, "Der Ordner ist nicht vorhanden."));
    }
    // The temporary file sits in the target's folder, so the final link stays on one device.
    const TemporaryFile temporary(target);
    try {
        if (keys) {
            buildEncryptedFile(temporary.path(), data, std::move(keys));
        } else {
            buildPlainFile(temporary.path(), data);
        }
        // Permissions are set before the file appears at path, so it is never visible with the
        // default bits.
        if (!model.empty()) copyPermissions(pathFromUtf8(model), temporary.path());
        moveInPlace(temporary.path(), path);
    } catch (const Error& failure) {
        // These two codes already name path; every other failure is reported as CannotCreate with
        // its description.
        if (failure.code() == codes::FileExists || failure.code() == codes::CannotCreate) throw;
        throw Error(codes::CannotCreate, messages::cannotCreate(path, failure.description()));
    }
}

}  // namespace engine::sqlite
