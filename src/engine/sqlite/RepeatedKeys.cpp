#include "engine/sqlite/RepeatedKeys.h"

#include <sqlite3.h>

#include <optional>
#include <utility>

#include "engine/sqlite/encryption/CipherVfs.h"
#include "engine/sqlite/sql/Connection.h"
#include "engine/sqlite/sql/KeyRowBatch.h"
#include "engine/sqlite/sql/KeyWriter.h"
#include "engine/sqlite/sql/Statement.h"
#include "engine/sqlite/sql/Transaction.h"

namespace engine::sqlite {

namespace {

// The pages the temporary database keeps in memory, and what SQLite sorts in memory before it
// writes a sorted run to a temporary file.
constexpr int kCacheKiB = 8192;

// The keys of one index come in two streams: the held keys with their order of adding, then
// the records' with their position and label. Each stream goes into two tables: the keys that
// come in rising order (those of records read in key order) are appended to a table ordered by
// key and number; the others, which would be inserted all over such a table, go into a table in
// the order they come, which SQLite sorts once at the end.
struct Stream {
    const char* name;
    const char* columns;  // the key's, the number's and the label's, if any
    const char* definition;
    bool labelled;
};

constexpr Stream kHeld{"held", "key, n", "key BLOB NOT NULL, n INTEGER NOT NULL", false};
constexpr Stream kRecords{"records", "key, position, label",
                          "key BLOB NOT NULL, position INTEGER NOT NULL, label TEXT", true};

std::string tableOf(const Stream& stream, std::size_t index, bool inOrder) {
    return std::string("temp.") + stream.name + "_" + std::to_string(index) +
           (inOrder ? "" : "_unordered");
}

void createTables(Connection& connection, const Stream& stream, std::size_t index) {
    connection.exec("CREATE TABLE " + tableOf(stream, index, true) + "(" + stream.definition +
                    ", PRIMARY KEY (" + stream.columns + ")) WITHOUT ROWID");
    connection.exec("CREATE TABLE " + tableOf(stream, index, false) + "(" + stream.definition +
                    ")");
}

// A stream's rows in the order of key and number: SQLite merges the ordered table with the
// other table, which it sorts.
Statement orderedRows(Connection& connection, const Stream& stream, std::size_t index) {
    return Statement(connection, std::string("SELECT ") + stream.columns + " FROM " +
                                     tableOf(stream, index, true) + " UNION ALL SELECT " +
                                     stream.columns + " FROM " + tableOf(stream, index, false) +
                                     " ORDER BY 1, 2");
}

// The held keys of one index in their order, counting those that repeat the key before them.
class HeldWalk {
public:
    HeldWalk(Connection& connection, std::size_t index)
        : m_rows(orderedRows(connection, kHeld, index)) {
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

// Where the keys of one stream go: the last key appended to its ordered table.
struct StreamEnd {
    std::string lastInOrder;
    bool started = false;
};

}  // namespace

struct RepeatedKeys::Store {
    // Opens an empty database in memory whose temporary tables lie in temporary files through
    // the cipher layer.
    explicit Store(std::size_t indexCount)
        : connection(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, cipherVfs()),
          ends(2 * indexCount) {
        connection.exec("PRAGMA temp_store=FILE; PRAGMA cache_size=-" + std::to_string(kCacheKiB));
        for (std::size_t index = 0; index < indexCount; ++index) {
            for (const Stream* stream : {&kHeld, &kRecords}) {
                createTables(connection, *stream, index);
                for (const bool inOrder : {true, false}) {
                    tables.emplace_back(connection, tableOf(*stream, index, inOrder),
                                        stream->columns, stream->labelled);
                }
            }
        }
        pending.resize(tables.size());
        connection.exec("PRAGMA temp.cache_size=-" + std::to_string(kCacheKiB));
        adding.emplace(connection);
        writer.emplace(tables);
    }

    // The number of a stream: each index's held keys, then its records' keys.
    static std::size_t heldStream(std::size_t index) { return 2 * index; }
    static std::size_t recordStream(std::size_t index) { return 2 * index + 1; }

    void add(std::size_t stream, std::string_view key, std::int64_t number,
             std::string_view label = {}) {
        StreamEnd& end = ends.at(stream);
        const bool inOrder = !end.started || key >= end.lastInOrder;
        if (inOrder) {
            end.lastInOrder.assign(key);
            end.started = true;
        }
        const std::size_t table = 2 * stream + (inOrder ? 0 : 1);
        KeyRows& rows = pending[table];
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
        Statement sorted = orderedRows(connection, kRecords, index);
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
    std::vector<StreamEnd> ends;       // one per stream
    std::vector<KeyRowInsert> tables;  // each stream's ordered table, then its other one
    std::vector<KeyRows> pending;      // one per table, until full
    std::optional<Transaction> adding;
    std::int64_t heldCount = 0;       // added by addHeld, for all indexes
    std::optional<KeyWriter> writer;  // while adding; last, so that it ends first
};

RepeatedKeys::RepeatedKeys(std::size_t indexCount) : m_store(std::make_unique<Store>(indexCount)) {}

RepeatedKeys::~RepeatedKeys() = default;

void RepeatedKeys::addHeld(std::size_t index, std::string_view key) {
    m_store->add(Store::heldStream(index), key, ++m_store->heldCount);
}

void RepeatedKeys::addRecord(std::size_t index, std::string_view key, std::int64_t position,
                             std::string_view label) {
    m_store->add(Store::recordStream(index), key, position, label);
}

std::vector<RepeatedKeys::Repeats> RepeatedKeys::count() {
    m_store->endAdding();
    std::vector<Repeats> counted;
    for (std::size_t index = 0; index < m_store->ends.size() / 2; ++index) {
        counted.push_back(m_store->count(index));
    }
    return counted;
}

}  // namespace engine::sqlite
