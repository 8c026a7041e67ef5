#include "engine/sqlite/SqliteEngine.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "engine/Error.h"
#include "engine/ErrorCodes.h"
#include "engine/Utf8Path.h"
#include "engine/sqlite/bulkload/DatabaseState.h"
#include "engine/sqlite/bulkload/TableState.h"
#include "engine/sqlite/catalog/SchemaCheck.h"
#include "engine/sqlite/encryption/FileKeys.h"
#include "engine/sqlite/encryption/KeyHeaderFile.h"
#include "engine/sqlite/file/DatabaseFileWriter.h"
#include "engine/sqlite/objects/SqliteDatabase.h"
#include "engine/sqlite/objects/SqliteServer.h"
#include "engine/sqlite/sql/IntegrityCheck.h"
#include "engine/sqlite/sql/KeepAlive.h"
#include "engine/sqlite/sql/Statement.h"
#include "engine/sqlite/text/Messages.h"

namespace engine::sqlite {

namespace {

// Whether a write-ahead log with at least one page (more than its 32-byte header) or a
// non-empty rollback journal lies beside the file: the unfinished writes it was left with.
bool hasUnfinishedWrites(const std::string& path) {
    const auto sizeOf = [&path](const char* suffix) {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(pathFromUtf8(path + suffix), error);
        return error ? std::uintmax_t{0} : size;
    };
    constexpr std::uintmax_t kLogHeader = 32;
    return sizeOf("-wal") > kLogHeader || sizeOf("-journal") > 0;
}

// The problems of each table and its indexes, checked one by one, each named by its table;
// found names the damage where no table holds it (a page of the catalog or of free space).
std::vector<std::string> damagedTables(DatabaseState& state, const Error& found) {
    Connection& connection = state.connection();
    std::vector<std::string> problems;
    for (const auto& table : state.tables()) {
        const std::string prefix = "Tabelle " + messages::quoted(table->def().name) + ": ";
        try {
            state.runAside([&] {
                for (const std::string& problem :
                     integrityProblems(connection, dataTableName(table->def().id))) {
                    problems.push_back(prefix + problem);
                }
            });
        } catch (const Error& error) {
            if (error.code() != codes::FileTampered) throw;
            problems.push_back(prefix + error.description());
        }
    }
    if (problems.empty()) problems.push_back(found.description());
    return problems;
}

}  // namespace

std::shared_ptr<DbServer> createServer(KeepAliveHook keepAlive) {
    return std::make_shared<SqliteServer>(std::make_shared<KeepAlive>(std::move(keepAlive)));
}

void createDatabase(const std::string& file, const Schema& schema, Protection protection) {
    const Schema catalog = catalogFromSchema(schema);
    if (protection == Protection::Plain) return writeDatabaseFile(file, catalog);
    std::vector<UserSpec> users = schema.users;
    for (std::size_t i = 0; i < users.size(); ++i)
        users[i].passwordHash = catalog.users[i].passwordHash;
    writeDatabaseFile(file, catalog, {}, newFileKeys(users));
}

Encryption encryptionOf(const std::string& path) {
    const auto header = readKeyHeader(path);
    if (!header) return {};
    return {true, static_cast<int>(header->slots.size())};
}

Schema readSchema(Database& database) {
    DatabaseState& state = stateOf(database);
    Schema schema;
    for (const UserSpec& user : state.users()) schema.users.push_back({user.name, {}, {}});
    for (const auto& table : state.tables()) schema.tables.push_back(table->def());
    return schema;
}

OpenedFile openForInspection(const std::string& path, const std::string& user,
                             const std::string& password) {
    SqliteServer server(std::make_shared<KeepAlive>(KeepAliveHook{}));
    try {
        return {server.OpenDatabase(path, user, password, open_flags::ReadOnly), false};
    } catch (const Error& error) {
        if (error.code() != codes::NeedsRecovery) throw;
    }
    try {
        return {server.OpenAsStored(path, user, password), true};
    } catch (const Error& error) {
        // Left mid-write, our file may be unreadable without its log or journal, e.g. when the
        // disk filled up while the log was folded back: its first page then counts pages that
        // were never written. Only that file passes; a damaged one stays damaged.
        if (error.code() != codes::NotADatabase || !hasUnfinishedWrites(path)) throw;
    }
    return {nullptr, true};
}

OpenedFile openForRepair(const std::string& path, const std::string& user,
                         const std::string& password) {
    // One server for both opens: the password is checked once.
    SqliteServer server(std::make_shared<KeepAlive>(KeepAliveHook{}));
    bool leftMidWrite = false;
    try {
        server.OpenDatabase(path, user, password, open_flags::ReadOnly);
    } catch (const Error& error) {
        if (error.code() != codes::NeedsRecovery) throw;
        leftMidWrite = true;
    }
    constexpr std::int32_t kWritable = 0;
    return {server.OpenDatabase(path, user, password, kWritable), leftMidWrite};
}

std::vector<std::string> checkIntegrity(Database& database) {
    DatabaseState& state = stateOf(database);
    Connection& connection = state.connection();
    std::vector<std::string> problems;
    try {
        state.runAside([&] { problems = integrityProblems(connection); });
    } catch (const Error& error) {
        // SQLite's check stops at the first page of an encrypted file that does not open: each
        // table is checked on its own then, to name the ones that hold such a page.
        if (error.code() != codes::FileTampered) throw;
        problems = damagedTables(state, error);
    }
    return problems;
}

void inTransaction(Database& database, const std::function<void()>& work) {
    DatabaseState& state = stateOf(database);
    state.beginTransaction();
    try {
        work();
        state.commitTransaction();
    } catch (...) {
        state.rollbackTransaction();
        throw;
    }
}

}  // namespace engine::sqlite
