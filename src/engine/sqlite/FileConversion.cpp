#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/Error.h"
#include "engine/ErrorCodes.h"
#include "engine/Utf8Path.h"
#include "engine/sqlite/SqliteEngine.h"
#include "engine/sqlite/bulkload/DatabaseState.h"
#include "engine/sqlite/bulkload/TableState.h"
#include "engine/sqlite/catalog/Catalog.h"
#include "engine/sqlite/catalog/PasswordHash.h"
#include "engine/sqlite/encryption/CipherVfs.h"
#include "engine/sqlite/encryption/FileKeys.h"
#include "engine/sqlite/encryption/KeyHeaderFile.h"
#include "engine/sqlite/file/FileMoves.h"
#include "engine/sqlite/file/FilePermissions.h"
#include "engine/sqlite/file/TemporaryFile.h"
#include "engine/sqlite/objects/SqliteDatabase.h"
#include "engine/sqlite/objects/SqliteServer.h"
#include "engine/sqlite/sql/IntegrityCheck.h"
#include "engine/sqlite/sql/KeepAlive.h"
#include "engine/sqlite/sql/Statement.h"
#include "engine/sqlite/sql/Transaction.h"
#include "engine/sqlite/text/Messages.h"
#include "engine/sqlite/text/NameFold.h"

// Encrypting and decrypting a whole file, and changing a password.
namespace engine::sqlite {

namespace {

namespace fs = std::filesystem;

std::shared_ptr<Database> openWithLogin(const std::string& path, const std::string& user,
                                        const std::string& password, std::int32_t flags) {
    SqliteServer server(std::make_shared<KeepAlive>());
    return server.OpenDatabase(path, user, password, flags);
}

bool sameName(const std::string& left, const std::string& right) {
    return foldName(left) == foldName(right);
}

// The stored user whose name matches name; nullptr when none does.
const UserSpec* userNamed(const std::vector<UserSpec>& users, const std::string& name) {
    for (const UserSpec& user : users) {
        if (sameName(user.name, name)) return &user;
    }
    return nullptr;
}

// The users an encrypted file made from a plain one keeps: each of wanted under its stored name,
// its password checked against its stored hash. Every stored user is wanted or left out.
std::vector<UserSpec> usersToKeep(const std::vector<UserSpec>& stored,
                                  const std::vector<UserSpec>& wanted,
                                  const std::vector<std::string>& leftOut) {
    std::vector<UserSpec> kept;
    for (const UserSpec& user : wanted) {
        const UserSpec* match = userNamed(stored, user.name);
        if (!match) throw Error(codes::InvalidArgument, messages::noSuchUser(user.name));
        if (!verifyPassword(match->passwordHash, user.password)) {
            throw Error(codes::AccessDenied, messages::wrongPasswordOf(match->name));
        }
        kept.push_back({match->name, user.password, match->passwordHash});
    }
    for (const std::string& name : leftOut) {
        if (!userNamed(stored, name))
            throw Error(codes::InvalidArgument, messages::noSuchUser(name));
    }
    std::string missing;
    for (const UserSpec& user : stored) {
        const bool left = std::any_of(leftOut.begin(), leftOut.end(), [&](const std::string& name) {
            return sameName(name, user.name);
        });
        if (userNamed(kept, user.name) || left) continue;
        missing += (missing.empty() ? "" : ", ") + messages::quoted(user.name);
    }
    if (!missing.empty())
        throw Error(codes::InvalidArgument, messages::usersLeftWithoutAccess(missing));
    if (kept.empty())
        throw Error(codes::InvalidArgument, messages::invalidSchema("kein Benutzer angegeben."));
    return kept;
}

// text as an SQL string literal.
std::string sqlText(const std::string& text) {
    std::string literal = "'";
    for (const char c : text) literal += c == '\'' ? std::string("''") : std::string(1, c);
    return literal + "'";
}

std::int64_t countOf(Connection& connection, const TableSpec& table) {
    Statement count(connection, "SELECT count(*) FROM " + dataTableName(table.id));
    count.step();
    return count.columnInt(0);
}

// The new file holds what the old one holds: it is sound, and every table has as many records.
void checkCopy(Connection& old, Connection& copy, const DatabaseState& source) {
    if (const auto problems = integrityProblems(copy); !problems.empty()) {
        throw Error(codes::IoError, messages::copyDiffers(problems.front()));
    }
    for (const auto& table : source.tables()) {
        const std::int64_t expected = countOf(old, table->def());
        const std::int64_t found = countOf(copy, table->def());
        if (found != expected) {
            throw Error(codes::IoError,
                        messages::copyDiffers("Tabelle " + messages::quoted(table->def().name) +
                                              ": " + std::to_string(found) + " statt " +
                                              std::to_string(expected) + " Datensätze"));
        }
    }
}

// What the file at path looks like from outside, to notice a change by another program.
struct Fingerprint {
    std::uintmax_t size = 0;
    fs::file_time_type written;
    bool operator==(const Fingerprint&) const = default;
};

Fingerprint fingerprintOf(const fs::path& path) {
    std::error_code ignored;
    return {fs::file_size(path, ignored), fs::last_write_time(path, ignored)};
}

// Writes the file of opened anew beside it, encrypted under keys or else plain with the users
// of opened in its catalog, checks the new file against the old one, and puts it in place of
// the old one. Every failure leaves the old file as it was.
void rewriteFile(std::shared_ptr<Database> opened, std::shared_ptr<FileKeys> keys) {
    DatabaseState& source = stateOf(*opened);
    const std::string path = source.path();
    const fs::path file = fs::absolute(pathFromUtf8(path));
    const Fingerprint before = fingerprintOf(file);
    const TemporaryFile temporary(file);
    const std::string building = utf8Of(temporary.path());
    // VACUUM INTO takes a URI only from a connection that was opened with one.
    const FileLocation from = source.keys() ? source.location() : uriLocation(path, {}, nullptr);
    {
        Connection reading(from, SQLITE_OPEN_READONLY);
        std::unique_ptr<KeysInUse> inUse;
        FileLocation to =
            uriLocation(building, {{"vfs", sqlite3_vfs_find(nullptr)->zName}}, nullptr);
        if (keys) {
            Statement pageSize(reading, "PRAGMA page_size");
            pageSize.step();
            keys->header.pageSize = static_cast<std::uint32_t>(pageSize.columnInt(0));
            createKeyHeaderFile(building, *keys);
            inUse = std::make_unique<KeysInUse>(keys);
            to = uriLocation(building, {{"vfs", cipherVfs()}, {kKeysParameter, inUse->name()}},
                             cipherVfs());
            int reserved = key_header::kReservedBytes;
            sqlite3_file_control(reading.handle(), "main", SQLITE_FCNTL_RESERVE_BYTES, &reserved);
        }
        reading.exec("VACUUM INTO " + sqlText(to.name));
        Connection written(to, SQLITE_OPEN_READWRITE);
        Transaction users(written);
        Catalog::writeUsers(written, keys ? std::vector<UserSpec>() : source.users());
        users.commit();
        checkCopy(reading, written, source);
    }
    copyPermissions(file, temporary.path());
    opened.reset();
    if (fingerprintOf(file) != before)
        throw Error(codes::FileLocked, messages::changedMeanwhile(path));
    if (const std::error_code error = replaceFile(temporary.path(), file)) {
        throw Error(codes::IoError, messages::ioError(error.message()));
    }
}

}  // namespace

void encryptFile(const std::string& path, const std::vector<UserSpec>& users,
                 const std::vector<std::string>& leftOut) {
    if (users.empty())
        throw Error(codes::InvalidArgument, messages::invalidSchema("kein Benutzer angegeben."));
    auto opened =
        openWithLogin(path, users.front().name, users.front().password, open_flags::ReadOnly);
    DatabaseState& source = stateOf(*opened);
    if (source.keys()) throw Error(codes::InvalidArgument, messages::alreadyEncrypted(path));
    const std::vector<UserSpec> kept = usersToKeep(source.users(), users, leftOut);
    rewriteFile(std::move(opened), newFileKeys(kept));
}

void decryptFile(const std::string& path, const std::string& user, const std::string& password) {
    auto opened = openWithLogin(path, user, password, open_flags::ReadOnly);
    if (!stateOf(*opened).keys()) throw Error(codes::InvalidArgument, messages::notEncrypted(path));
    rewriteFile(std::move(opened), nullptr);
}

void changePassword(const std::string& path, const std::string& user, const std::string& password,
                    const std::string& account, const std::string& newPassword) {
    constexpr std::int32_t kWritable = 0;
    auto opened = openWithLogin(path, user, password, kWritable);
    DatabaseState& state = stateOf(*opened);
    const UserSpec* match = userNamed(state.users(), account);
    if (!match) throw Error(codes::InvalidArgument, messages::noSuchUser(account));
    const UserSpec changed{match->name, newPassword, hashPassword(newPassword)};
    if (!state.keys()) {
        inTransaction(*opened, [&] { Catalog::setPasswordHash(state.connection(), changed); });
        return;
    }
    // The header is written while this connection holds the file's write lock, so that no
    // other program changes it meanwhile.
    const auto keys = withPassword(*state.keys(), changed);
    inTransaction(*opened, [&] { writeKeyHeader(path, *keys); });
}

}  // namespace engine::sqlite
