/*
 * Opens database files and decides who may use them. open requires the keep-alive to be idle, then
 * does the slow work inside its runAside hook. An encrypted file is admitted when its key slot
 * opens with the user's password; a plain file is admitted when the user's name and password match
 * its catalog. Only after admission is a writable database registered with the set of writing
 * databases, and then it is wrapped for the caller.
 */
#include "engine/sqlite/objects/SqliteServer.h"

#include "engine/Error.h"
#include "engine/ErrorCodes.h"
#include "engine/sqlite/bulkload/DatabaseState.h"
#include "engine/sqlite/encryption/FileKeys.h"
#include "engine/sqlite/encryption/KeyHeaderFile.h"
#include "engine/sqlite/objects/SqliteDatabase.h"
#include "engine/sqlite/text/Messages.h"
#include "engine/sqlite/text/NameFold.h"

namespace engine::sqlite {

namespace {

// Whether user may open the plain file of database with password.
bool authenticated(const DatabaseState& database, const std::string& user,
                   const std::string& password, VerifiedLogins& logins) {
    // Names are compared after folding, and the first record whose folded name matches decides the
    // result; an unknown user gives false.
    const std::string wanted = foldName(user);
    for (const UserSpec& record : database.users()) {
        if (foldName(record.name) == wanted) return logins.verify(record.passwordHash, password);
    }
    return false;
}

}  // namespace

SqliteServer::SqliteServer(std::shared_ptr<KeepAlive> keepAlive)
    : m_keepAlive(std::move(keepAlive)) {}

std::shared_ptr<Database> SqliteServer::OpenDatabase(const std::string& path,
                                                     const std::string& user,
                                                     const std::string& password,
                                                     std::int32_t flags) {
    // Only the ReadOnly bit is tested; no other bit changes the access.
    const bool readOnly = (flags & open_flags::ReadOnly) != 0;
    return open(path, user, password,
                readOnly ? DatabaseState::Access::ReadOnly : DatabaseState::Access::Writable);
}

std::shared_ptr<Database> SqliteServer::OpenAsStored(const std::string& path,
                                                     const std::string& user,
                                                     const std::string& password) {
    return open(path, user, password, DatabaseState::Access::AsStored);
}

std::shared_ptr<Database> SqliteServer::open(const std::string& path, const std::string& user,
                                             const std::string& password,
                                             DatabaseState::Access access) {
    m_keepAlive->requireIdle();
    // Checking a password takes long by design; the caller stays alive meanwhile.
    // An encrypted file's slot opens with the user's password, or nothing of it is read; a plain
    // file's catalog holds the password hashes.
    std::shared_ptr<DatabaseState> state;
    bool admitted = false;
    m_keepAlive->runAside([&] {
        std::shared_ptr<const FileKeys> keys;
        if (const auto header = readKeyHeader(path)) {
            keys = unlockFile(*header, user, password, path);
            // A slot that does not open leaves state empty and admitted false, so nothing of the
            // file is read and AccessDenied follows.
            if (!keys) return;
        }
        state = std::make_shared<DatabaseState>(path, access, keys, m_keepAlive, m_writing);
        // Encrypted files skip the catalog check, because opening the slot already required the
        // password.
        admitted = keys || authenticated(*state, user, password, m_logins);
    });
    if (!admitted) throw Error(codes::AccessDenied, messages::accessDenied());
    if (access == DatabaseState::Access::Writable) m_writing->add(state);
    return std::make_shared<SqliteDatabase>(std::move(state));
}

}  // namespace engine::sqlite
