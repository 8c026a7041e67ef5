#include "engine/sqlite/RepeatedKeys.h"

#include <sqlite3.h>

#include <optional>
#include <utility>

#include "engine/sqlite/KeyWriter.h"
#include "engine/sqlite/encryption/CipherVfs.h"
#include "engine/sqlite/sql/Connection.h"
#include "engine/sqlite/sql/KeyRowBatch.h"
#include "engine/sqlite/sql/Statement.h"
#include "engine/sqlite/sql/Transaction.h"

namespace engine::sqlite {

namespace {

// The pages the temporary database keeps in memory.
constexpr int kCacheKiB = 8192;

// The keys of index n, each table ordered by key and then by the number that tells the rows of
// one key apart: the held keys with their order of adding, the records' with their position and
// label. Keys that arrive in their order (the ID of records read in ID order) are appended.
std::string heldTableOf(std::size_t index) {
    return "temp.held_" + std::to_string(index);
}

std::string recordTableOf(std::size_t index) {
    return "temp.records_" + std::to_string(index);
}

// The held keys of one index in their order, counting those that repeat the key before them.
class HeldWalk {
public:
    HeldWalk(Connection& connection, std::size_t index)
        : m_rows(connection, "SELECT key FROM " + heldTableOf(index) + " ORDER BY key, n") {
        advance();
    }

    // Moves past every held key below key; true when the next one equals it.
    bool holds(std::string_view key) {
        while (m_more && m_rows.columnBlobView(0) < key) advance();
        return m_more && m_rows.columnBlobView(0) == key;
    }

    // The number of held keys that repeat another, after walking them all.
    std::int64_t repeats() {
        while (m_more) advance();
        return m_repeats;
    }

private:
    void advance() {
        const bool hadKey = m_more;
        if (hadKey) m_previous.assign(m_rows.columnBlobView(0));
        m_more = m_rows.step();
        if (hadKey && m_more && m_rows.columnBlobView(0) == m_previous) ++m_repeats;
    }

    Statement m_rows;
    std::string m_previous;
    bool m_more = false;
    std::int64_t m_repeats = 0;
};

}  // namespace

struct RepeatedKeys::Store {
    // Opens an empty database in memory whose temporary tables lie in temporary files through
    // the cipher layer.
    explicit Store(std::size_t indexCount)
        : connection(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, cipherVfs()) {
        connection.exec("PRAGMA temp_store=FILE");
        for (std::size_t index = 0; index < indexCount; ++index) {
            connection.exec("CREATE TABLE " + heldTableOf(index) +
                            "(key BLOB NOT NULL, n INTEGER NOT NULL, PRIMARY KEY (key, n))"
                            " WITHOUT ROWID");
            connection.exec("CREATE TABLE " + recordTableOf(index) +
                            "(key BLOB NOT NULL, position INTEGER NOT NULL, label TEXT,"
                            " PRIMARY KEY (key, position)) WITHOUT ROWID");
            tables.emplace_back(connection, heldTableOf(index), "key, n", false);
            tables.emplace_back(connection, recordTableOf(index), "key, position, label", true);
        }
        pending.resize(tables.size());
        connection.exec("PRAGMA temp.cache_size=-" + std::to_string(kCacheKiB));
        adding.emplace(connection);
        writer.emplace(tables);
    }

    static std::size_t heldTable(std::size_t index) { return 2 * index; }
    static std::size_t recordTable(std::size_t index) { return 2 * index + 1; }

    void add(std::size_t table, std::string_view key, std::int64_t number,
             std::string_view label = {}) {
        KeyRows& rows = pending.at(table);
        rows.add(key, number, label);
        if (rows.full()) writer->write(table, std::exchange(rows, KeyRows()));
    }

    void endAdding() {
        if (!adding) return;
        for (std::size_t table = 0; table < tables.size(); ++table) {
            if (!pending[table].empty()) writer->write(table, std::move(pending[table]));
        }
        writer->finish();
        adding->commit();
        adding.reset();
    }

    // Walks the records' keys of index in order beside its held keys: a record repeats when a
    // held key or the record before it in that order has its key.
    Repeats count(std::size_t index) {
        Repeats repeats;
        HeldWalk heldKeys(connection, index);
        Statement sorted(connection, "SELECT key, position, label FROM " + recordTableOf(index) +
                                          " ORDER BY key, position");
        std::string previous;
        bool first = true;
        while (sorted.step()) {
            const std::string_view key = sorted.columnBlobView(0);
            const bool repeatsPrevious = !first && key == previous;
            if (!repeatsPrevious) previous.assign(key);
            first = false;
            if (!repeatsPrevious && !heldKeys.holds(key)) continue;
            const std::int64_t position = sorted.columnInt(1);
            if (repeats.records++ == 0 || position < repeats.firstPosition) {
                repeats.firstPosition = position;
                repeats.firstLabel = sorted.columnText(2);
            }
        }
        repeats.held = heldKeys.repeats();
        return repeats;
    }

    Connection connection;
    std::vector<KeyRowInsert> tables;  // each index's held keys, then its records' keys
    std::vector<KeyRows> pending;      // one per table, until full
    std::optional<Transaction> adding;
    std::int64_t heldCount = 0;       // added by addHeld, for all indexes
    std::optional<KeyWriter> writer;  // while adding; last, so that it ends first
};

RepeatedKeys::RepeatedKeys(std::size_t indexCount) : m_store(std::make_unique<Store>(indexCount)) {}

RepeatedKeys::~RepeatedKeys() = default;

void RepeatedKeys::addHeld(std::size_t index, std::string_view key) {
    m_store->add(Store::heldTable(index), key, ++m_store->heldCount);
}

void RepeatedKeys::addRecord(std::size_t index, std::string_view key, std::int64_t position,
                             std::string_view label) {
    m_store->add(Store::recordTable(index), key, position, label);
}

std::vector<RepeatedKeys::Repeats> RepeatedKeys::count() {
    m_store->endAdding();
    std::vector<Repeats> counted;
    for (std::size_t index = 0; index < m_store->tables.size() / 2; ++index) {
        counted.push_back(m_store->count(index));
    }
    return counted;
}

}  // namespace engine::sqlite
