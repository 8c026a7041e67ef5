#include "engine/sqlite/bulkload/DatabaseState.h"

#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <string>
#include <thread>

#include "engine/Error.h"
#include "engine/ErrorCodes.h"
#include "engine/sqlite/bulkload/LogFolder.h"
#include "engine/sqlite/bulkload/NewRecord.h"
#include "engine/sqlite/bulkload/TableState.h"
#include "engine/sqlite/catalog/Catalog.h"
#include "engine/sqlite/catalog/StateTable.h"
#include "engine/sqlite/encryption/CipherVfs.h"
#include "engine/sqlite/encryption/FileKeys.h"
#include "engine/sqlite/file/FileHeader.h"
#include "engine/sqlite/file/ReadAheadVfs.h"
#include "engine/sqlite/sql/ErrorMapping.h"
#include "engine/sqlite/sql/Statement.h"
#include "engine/sqlite/sql/Transaction.h"
#include "engine/sqlite/text/Messages.h"

namespace engine::sqlite {

namespace {

// Where a connection opens path for access. An encrypted file (keys) goes through the cipher
// layer; a file opened as stored is unchangeable: SQLite then reads neither a write-ahead log
// nor a rollback journal beside it and takes no lock.
FileLocation locationOf(const std::string& path, DatabaseState::Access access,
                        const KeysInUse* keys) {
    const bool writable = access == DatabaseState::Access::Writable;
    std::vector<std::pair<std::string, std::string>> parameters;
    if (access == DatabaseState::Access::AsStored) parameters.emplace_back("immutable", "1");
    if (keys) {
        parameters.emplace_back(kKeysParameter, keys->name());
        return uriLocation(path, parameters, cipherVfs(writable ? nullptr : readAheadVfs()));
    }
    if (!parameters.empty()) return uriLocation(path, parameters, readAheadVfs());
    return {path, 0, writable ? nullptr : readAheadVfs(), path};
}

Connection openChecked(const FileLocation& location, DatabaseState::Access access,
                       const KeysInUse* keys) {
    const bool writable = access == DatabaseState::Access::Writable;
    checkFileHeader(location.path, access == DatabaseState::Access::ReadOnly,
                    keys ? keys->name() : std::string());
    try {
        return Connection(location, writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY);
    } catch (const Error& error) {
        if (error.code() == codes::FileNotFound || error.code() == codes::FileLocked ||
            error.code() == codes::FileTampered) {
            throw;
        }
        throw Error(codes::NotADatabase, messages::notADatabase(location.path));
    }
}

// Each commit syncs the journal and the file at the points that keep a killed process from
// damaging it; the extra syncs of FULL would make one-record transactions several times
// slower.
constexpr const char* kWriteSync = "PRAGMA synchronous=NORMAL";

// Outside bulk loads the file keeps a rollback journal, so that a read-only open never needs
// to write anything next to it.
constexpr const char* kRollbackMode = "PRAGMA journal_mode=DELETE";

// During a bulk load the file writes ahead into a log: a batch's commit then costs no disk
// sync, yet a killed process still leaves every committed batch intact. The log is folded
// back into the file every 512 pages (8 MiB) by a LogFolder, or, where none could be opened,
// by SQLite after the commit that reaches them; and when the load ends.
const std::string kBulkMode =
    "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=" + std::to_string(LogFolder::kFoldPages) +
    "; PRAGMA cache_size=-8192";

// Building an index sorts the whole table; SQLite's sorter then sorts and merges parts of it
// on helper threads while it reads on. One per processor, up to four.
std::string sorterThreads() {
    const unsigned processors = std::clamp(std::thread::hardware_concurrency(), 1U, 4U);
    return "PRAGMA threads=" + std::to_string(processors);
}

// A writable open takes the write lock once, so that a file another process is writing
// is reported at the open and not in the middle of a copy.
void probeWriteLock(Connection& connection, const std::string& path) {
    try {
        Transaction probe(connection);
    } catch (const Error& error) {
        if (error.code() == codes::FileLocked) {
            throw Error(codes::FileLocked, messages::fileLocked(path));
        }
        throw;
    }
}

}  // namespace

DatabaseState::DatabaseState(const std::string& path, Access access,
                             std::shared_ptr<const FileKeys> keys,
                             std::shared_ptr<KeepAlive> keepAlive,
                             std::shared_ptr<WritingDatabases> writing)
    : m_path(path),
      m_readOnly(access != Access::Writable),
      m_keepAlive(std::move(keepAlive)),
      m_writing(std::move(writing)),
      m_keysInUse(keys ? std::make_unique<KeysInUse>(std::move(keys)) : nullptr),
      m_location(locationOf(path, access, m_keysInUse.get())),
      m_connection(openChecked(m_location, access, m_keysInUse.get())) {
    m_keepAlive->attach(m_connection.handle());
    if (m_readOnly) keepAliveWhileReadingAhead(m_connection.handle(), *m_keepAlive);
    Schema catalog = Catalog::load(m_connection, path);
    if (!m_readOnly) {
        probeWriteLock(m_connection, path);
        m_connection.exec(kWriteSync);
        m_connection.exec(kRollbackMode);  // finishes a bulk load that was cut off
        m_connection.exec(sorterThreads());
    }
    m_users = std::move(catalog.users);
    for (TableSpec& table : catalog.tables) {
        m_tables.push_back(std::make_unique<TableState>(m_connection, std::move(table)));
    }
}

DatabaseState::~DatabaseState() {
    close();
}

const FileKeys* DatabaseState::keys() const noexcept {
    return m_keysInUse ? m_keysInUse->keys().get() : nullptr;
}

const std::vector<UserSpec>& DatabaseState::users() const noexcept {
    return m_keysInUse ? m_keysInUse->keys()->users : m_users;
}

Connection& DatabaseState::connection() {
    requireSettled();
    return m_connection;
}

void DatabaseState::refuseClosed() {
    throw Error(codes::InvalidArgument, messages::databaseClosed());
}

void DatabaseState::refuseReadOnly() {
    throw Error(codes::ReadOnly, messages::readOnly());
}

bool DatabaseState::isBulk() const noexcept {
    return m_state == WriteState::Bulk || m_state == WriteState::BulkCaller;
}

bool DatabaseState::isCallerTransaction() const noexcept {
    return m_state == WriteState::Caller || m_state == WriteState::BulkCaller;
}

bool DatabaseState::writesAhead(const TableState& table) const noexcept {
    return m_state == WriteState::Bulk && !table.checksUniqueKeys();
}

void DatabaseState::queueRecord(TableState& table, std::span<const char> values) {
    if (!m_writeAhead) m_writeAhead = std::make_unique<WriteAhead>(m_connection, *m_keepAlive);
    if (m_writeAhead->failed()) settleWriteAhead();
    m_writeAhead->queue(table, values);
}

void DatabaseState::settleWriteAhead() {
    try {
        m_writeAhead->settle();
    } catch (...) {
        forgetUncommitted();
        throw;
    }
}

void DatabaseState::commitBatch() {
    if (!m_writeAhead) return;
    // A failed record ends the storing, but the records stored before it are committed all
    // the same, as they would be after a record refused at its own Update.
    std::exception_ptr failure;
    try {
        m_writeAhead->settle();
    } catch (...) {
        failure = std::current_exception();
        forgetUncommitted();
    }
    try {
        m_writeAhead->commitBatch();
    } catch (...) {
        forgetUncommitted();
        if (!failure) throw;
    }
    if (failure) std::rethrow_exception(failure);
}

void DatabaseState::afterFailedWrite() noexcept {
    if (m_state == WriteState::Closed || !m_connection.autocommit()) return;
    // SQLite rolled the caller's transaction back: the records it counted are gone. The
    // transaction stays until the caller rolls it back.
    if (isCallerTransaction()) forgetUncommitted();
}

void DatabaseState::stopKeepingIndexes() {
    const auto keeps = [](const auto& table) { return table->keptIndexes().keepsAny(); };
    if (std::none_of(m_tables.begin(), m_tables.end(), keeps)) return;
    beforeWrite();
    try {
        for (auto& table : m_tables) table->keptIndexes().stopKeeping(m_connection);
    } catch (...) {
        afterFailedWrite();
        throw;
    }
}

std::int64_t DatabaseState::recordCount(TableState& table) {
    if (const auto& known = table.knownRecordCount()) return *known;
    requireSettled();
    std::int64_t count = 0;
    runAside([&] { count = table.countRecords(); });
    return count;
}

void DatabaseState::insert(TableState& table, NewRecord& record) {
    noteRecordChange();
    const std::int64_t before = recordCount(table);
    const std::span<const char> values = record.finish();
    if (writesAhead(table)) {
        queueRecord(table, values);
    } else {
        beforeWrite();
        try {
            table.storePacked(values);
        } catch (...) {
            afterFailedWrite();
            throw;
        }
    }
    table.setRecordCount(before + 1);
}

void DatabaseState::deleteAll(TableState& table) {
    noteRecordChange();
    beforeWrite();
    try {
        requireSettled();
        runAside([&table] { table.deleteAllRecords(); });
    } catch (...) {
        afterFailedWrite();
        throw;
    }
}

std::string DatabaseState::copyRecord() {
    return StateTable::read(connection(), StateTable::kCopyRecord);
}

void DatabaseState::setCopyRecord(const std::string& record) {
    beforeWrite();
    try {
        Transaction write(m_connection);
        StateTable::write(m_connection, StateTable::kCopyRecord, record);
        write.commit();
    } catch (...) {
        afterFailedWrite();
        throw;
    }
}

std::string DatabaseState::contentStamp() {
    Connection& open = connection();
    std::string stamp = StateTable::read(open, StateTable::kContentId);
    for (const char* pragma : {"page_count", "schema_version"}) {
        Statement value(open, std::string("PRAGMA ") + pragma);
        stamp += "/" + std::to_string(value.step() ? value.columnInt(0) : 0);
    }
    if (const FileKeys* fileKeys = keys()) {
        static constexpr char kDigits[] = "0123456789abcdef";
        stamp += "/";
        for (const unsigned char byte : fileKeys->header.fileId) {
            stamp += kDigits[byte >> 4];
            stamp += kDigits[byte & 0xf];
        }
    }
    return stamp;
}

void DatabaseState::renewContentId() {
    beforeWrite();
    try {
        StateTable::renewId(m_connection, StateTable::kContentId);
    } catch (...) {
        afterFailedWrite();
        throw;
    }
    m_recordsChanged = true;
}

void DatabaseState::setBulkMode(bool enabled) {
    requireWritable();
    commitBatch();
    if (enabled == isBulk()) return;
    m_writeAhead.reset();
    stopLogFolder();
    runAside([this, enabled] { m_connection.exec(enabled ? kBulkMode : kRollbackMode); });
    if (enabled) startLogFolder();
    if (isCallerTransaction()) {
        m_state = enabled ? WriteState::BulkCaller : WriteState::Caller;
    } else {
        m_state = enabled ? WriteState::Bulk : WriteState::SingleChanges;
    }
}

void DatabaseState::runBuildAside(const std::function<void()>& work) {
    if (m_state != WriteState::Bulk) {
        runAside(work);
        return;
    }
    // The journal cannot change while the folder's connection reads the log. Where it does not
    // change all the same (another process reads the log), work writes into the log; where the
    // log cannot come back, the load goes on with the rollback journal, only slower.
    stopLogFolder();
    const auto switchJournal = [this](const std::string& mode) noexcept {
        try {
            m_connection.exec(mode);
        } catch (...) {
        }
    };
    try {
        runAside([&] {
            switchJournal(kRollbackMode);
            try {
                work();
            } catch (...) {
                switchJournal(kBulkMode);
                throw;
            }
            switchJournal(kBulkMode);
        });
    } catch (...) {
        startLogFolder();
        throw;
    }
    startLogFolder();
}

void DatabaseState::startLogFolder() noexcept {
    try {
        m_logFolder = std::make_unique<LogFolder>(m_location, m_connection);
    } catch (...) {  // the connection folds the log back itself
    }
}

void DatabaseState::stopLogFolder() noexcept {
    if (!m_logFolder) return;
    // A fold under way is waited for, which may take a while; in place only if the wait
    // aside could not be started.
    try {
        runAside([this] { m_logFolder.reset(); });
    } catch (...) {
    }
    m_logFolder.reset();
}

void DatabaseState::beginTransaction() {
    requireWritable();
    commitBatch();
    if (isCallerTransaction()) {
        throw Error(codes::InvalidArgument, messages::transactionOpen());
    }
    m_transaction.emplace(m_connection);
    m_state = isBulk() ? WriteState::BulkCaller : WriteState::Caller;
}

void DatabaseState::commitTransaction() {
    if (!isCallerTransaction()) return;
    m_transaction->commit();
    endTransaction();
}

void DatabaseState::rollbackTransaction() noexcept {
    forgetUncommitted();
    endTransaction();
}

void DatabaseState::endTransaction() noexcept {
    m_transaction.reset();
    if (m_state == WriteState::Closed) return;
    m_state = isBulk() ? WriteState::Bulk : WriteState::SingleChanges;
}

void DatabaseState::close() noexcept {
    if (m_state == WriteState::Closed) return;
    try {
        commitBatch();
    } catch (...) {  // the batch is lost like on a crash; every earlier batch is stored
    }
    m_writeAhead.reset();
    stopLogFolder();
    rollbackTransaction();
    if (isBulk()) {
        try {
            runAside([this] { m_connection.exec(kRollbackMode); });
        } catch (...) {  // the next writable open folds the log back into the file
        }
    }
    for (auto& table : m_tables) table->dropStatements();
    KeepAlive::detach(m_connection.handle());
    m_connection.close();
    m_state = WriteState::Closed;
}

void DatabaseState::forgetUncommitted() noexcept {
    m_recordsChanged = false;
    for (auto& table : m_tables) {
        table->forgetRecordCount();
        table->keptIndexes().distrust();
    }
}

}  // namespace engine::sqlite
