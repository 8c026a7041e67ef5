/*
 * Turns one index definition of a bulk-loaded table into a live SQLite index and reports its
 * names. Rebuild commits the open batch first. It then reindexes a live index in place, or, for a
 * pending index, either marks it live when the load kept it current or drops and recreates it.
 * Builds run through the database's aside hooks while SorterCache holds a smaller page cache. A
 * unique-key failure becomes DuplicateKey listing up to three repeated keys, and the index stays
 * pending.
 */
#include "engine/sqlite/objects/SqliteIndex.h"

#include <cstdint>
#include <string>

#include "engine/Error.h"
#include "engine/ErrorCodes.h"
#include "engine/sqlite/bulkload/DatabaseState.h"
#include "engine/sqlite/bulkload/TableState.h"
#include "engine/sqlite/catalog/Catalog.h"
#include "engine/sqlite/sql/Statement.h"
#include "engine/sqlite/sql/Transaction.h"
#include "engine/sqlite/text/Messages.h"

namespace engine::sqlite {

namespace {

// Caps the LIMIT of the duplicate query, so a message names at most three keys however many
// repeat.
constexpr int kReportedDuplicates = 3;

// SQLite's sorter, which builds an index, sorts lists as large as the page cache may grow;
// lists of 4 MiB sort faster than larger ones and hold less memory. For the time of a build the
// cache has that size, then the size it had.
class SorterCache {
public:
    explicit SorterCache(Connection& connection) : m_connection(connection) {
        // Reads the current size first so the destructor can put it back. A negative cache_size
        // counts KiB, so -4096 below is 4096 KiB.
        Statement size(connection, "PRAGMA cache_size");
        size.step();
        m_sizeBefore = size.columnInt(0);
        connection.exec("PRAGMA cache_size=-4096");
    }
    ~SorterCache() {
        try {
            m_connection.exec("PRAGMA cache_size=" + std::to_string(m_sizeBefore));
        } catch (...) {  // the cache keeps the build's size
        }
    }
    SorterCache(const SorterCache&) = delete;
    SorterCache& operator=(const SorterCache&) = delete;

private:
    Connection& m_connection;
    std::int64_t m_sizeBefore;
};

// Joins the first columns values of the current row; for example, two columns holding a and b give
// "(a; b)".
std::string describeKey(const Statement& row, std::size_t columns) {
    std::string key;
    for (std::size_t i = 0; i < columns; ++i) {
        key += (i ? "; " : "") + row.columnText(static_cast<int>(i));
    }
    return "(" + key + ")";
}

}  // namespace

SqliteIndex::SqliteIndex(std::shared_ptr<DatabaseState> database, TableState& table,
                         std::size_t position)
    : m_database(std::move(database)), m_table(table), m_position(position) {}

// Looks the definition up by position on every call, after the open check, so callers see its
// current pending flag through the returned reference.
IndexSpec& SqliteIndex::def() {
    m_database->requireOpen();
    return m_table.def().indexes[m_position];
}

std::string SqliteIndex::Name() {
    return def().name;
}

std::string SqliteIndex::DisplayName(std::int32_t) {
    const IndexSpec& index = def();
    return index.displayName.empty() ? index.name : index.displayName;
}

void SqliteIndex::Rebuild() {
    IndexSpec& index = def();
    m_database->requireWritable();
    // Committing the batch first lets the index cover every record loaded so far.
    m_database->commitBatch();
    if (!index.pending) {
        Connection& connection = m_database->connection();
        m_database->runBuildAside([&] {
            const SorterCache cache(connection);
            connection.exec("REINDEX " + indexSqlName(index.id));
        });
        return;
    }
    createPending(index);
}

void SqliteIndex::createPending(IndexSpec& index) {
    Connection& connection = m_database->connection();
    KeptIndexes& kept = m_table.keptIndexes();
    try {
        if (kept.isKept(connection, m_position)) {
            markKeptLive(connection, index);
        } else {
            buildPending(index);
        }
    } catch (const Error& error) {
        // Only DuplicateKey is replaced by a message with the repeated keys; any other error
        // passes on unchanged. Either way the two lines below are skipped, so the index stays
        // pending.
        if (error.code() == codes::DuplicateKey) throwDuplicates(index);
        throw;
    }
    index.pending = false;
    kept.markBuilt(m_position);
}

void SqliteIndex::markKeptLive(Connection& connection, const IndexSpec& index) {
    m_database->runAside([&] {
        Transaction built(connection);
        Catalog::setPending(connection, index.id, false);
        built.commit();
    });
}

void SqliteIndex::buildPending(const IndexSpec& index) {
    Connection& connection = m_database->connection();
    m_database->runBuildAside([&] {
        // Declared before the transaction, the cache object is destroyed after it, so the old
        // cache size comes back only after commit or rollback.
        const SorterCache cache(connection);
        Transaction rebuild(connection, "rebuild");
        connection.exec("DROP INDEX IF EXISTS " + indexSqlName(index.id));
        connection.exec(Catalog::createIndexSql(m_table.def(), index));
        Catalog::setPending(connection, index.id, false);
        rebuild.commit();
    });
}

void SqliteIndex::throwDuplicates(const IndexSpec& index) {
    const std::vector<int> positions = fieldPositions(m_table.def(), index);
    const std::string columns = columnList(positions);
    // Groups the rows by the index's columns and keeps groups with more than one row. Rows with a
    // NULL key column are left out, since SQLite's unique indexes accept repeated NULLs.
    Statement duplicates(m_database->connection(),
                         "SELECT " + columns + " FROM " + dataTableName(m_table.def().id) +
                             " WHERE " + columnList(positions, " IS NOT NULL AND ") +
                             " IS NOT NULL GROUP BY " + columns + " HAVING count(*) > 1 LIMIT " +
                             std::to_string(kReportedDuplicates));
    std::string keys;
    while (duplicates.step()) {
        keys += (keys.empty() ? "" : ", ") + describeKey(duplicates, index.fields.size());
    }
    throw Error(codes::DuplicateKey,
                messages::rebuildDuplicates(m_table.def().name, index.name, keys));
}

}  // namespace engine::sqlite
