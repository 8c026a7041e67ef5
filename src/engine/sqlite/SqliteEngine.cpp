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
#include "engine/sqlite/file/DatabaseFileWriter.h"
#include "engine/sqlite/objects/SqliteDatabase.h"
#include "engine/sqlite/objects/SqliteServer.h"
#include "engine/sqlite/sql/KeepAlive.h"
#include "engine/sqlite/sql/Statement.h"
#include "engine/sqlite/text/Messages.h"

namespace engine::sqlite {

namespace {

DatabaseState& stateOf(Database& database) {
    auto* ours = dynamic_cast<SqliteDatabase*>(&database);
    if (!ours) {
        throw Error(codes::InvalidArgument, messages::foreignDatabase());
    }
    ours->state().requireOpen();
    return ours->state();
}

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

}  // namespace

std::shared_ptr<DbServer> createServer(KeepAliveHook keepAlive) {
    return std::make_shared<SqliteServer>(std::make_shared<KeepAlive>(std::move(keepAlive)));
}

void createDatabase(const std::string& file, const Schema& schema) {
    writeDatabaseFile(file, catalogFromSchema(schema));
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
    state.runAside([&] {
        Statement check(connection, "PRAGMA integrity_check");
        while (check.step()) problems.push_back(check.columnText(0));
    });
    if (problems == std::vector<std::string>{"ok"}) problems.clear();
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
