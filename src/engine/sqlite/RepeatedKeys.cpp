#include "engine/sqlite/RepeatedKeys.h"

#include <sqlite3.h>

#include <optional>

#include "engine/sqlite/encryption/CipherVfs.h"
#include "engine/sqlite/sql/Connection.h"
#include "engine/sqlite/sql/Statement.h"
#include "engine/sqlite/sql/Transaction.h"

namespace engine::sqlite {

namespace {

// The pages the temporary database keeps in memory, and what SQLite sorts in memory before it
// writes a sorted run to a temporary file.
constexpr int kCacheKiB = 8192;

// The keys of index n: one row per key, whose rowid is its order number: the held keys' from 1
// on, then the records' behind them (the number of held keys plus the position), so that every
// number is small and takes few bytes.
std::string tableOf(std::size_t index) {
    return "temp.keys_" + std::to_string(index);
}

}  // namespace

struct RepeatedKeys::Store {
    // Opens an empty database in memory whose temporary tables lie in temporary files through
    // the cipher layer.
    explicit Store(std::size_t indexCount)
        : connection(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, cipherVfs()) {
        connection.exec("PRAGMA temp_store=FILE; PRAGMA cache_size=-" + std::to_string(kCacheKiB));
        for (std::size_t index = 0; index < indexCount; ++index) {
            connection.exec("CREATE TABLE " + tableOf(index) + "(key BLOB NOT NULL, label TEXT)");
            inserts.emplace_back(connection, "INSERT INTO " + tableOf(index) +
                                                 "(rowid, key, label) VALUES (?1, ?2, ?3)");
        }
        connection.exec("PRAGMA temp.cache_size=-" + std::to_string(kCacheKiB));
        adding.emplace(connection);
    }

    // Adds key with its order number and a record's label (none for a held key).
    void add(std::size_t index, std::string_view key, std::int64_t order,
             std::optional<std::string_view> label) {
        Statement& insert = inserts.at(index);
        insert.bindInt(1, order);
        insert.bindBlobInPlace(2, key);
        if (label) {
            insert.bindTextInPlace(3, *label);
        } else {
            insert.bindNull(3);
        }
        insert.run();
    }

    // Walks the keys of index in order, each key's rows by their order number: every row after
    // the first of its key repeats it.
    Repeats count(std::size_t index) {
        Repeats repeats;
        Statement sorted(connection, "SELECT key, rowid FROM " + tableOf(index) +
                                         " ORDER BY key, rowid");
        std::string previous;
        bool first = true;
        while (sorted.step()) {
            const std::string_view key = sorted.columnBlobView(0);
            const std::int64_t order = sorted.columnInt(1);
            if (first || key != previous) {
                previous.assign(key);
                first = false;
            } else if (order <= heldKeys) {
                ++repeats.held;
            } else if (const std::int64_t position = order - heldKeys;
                       repeats.records++ == 0 || position < repeats.firstPosition) {
                repeats.firstPosition = position;
            }
        }
        if (repeats.records > 0) repeats.firstLabel = labelAt(index, repeats.firstPosition);
        return repeats;
    }

    std::string labelAt(std::size_t index, std::int64_t position) {
        Statement label(connection, "SELECT label FROM " + tableOf(index) + " WHERE rowid = ?1");
        label.bindInt(1, heldKeys + position);
        return label.step() ? label.columnText(0) : std::string();
    }

    Connection connection;
    std::vector<Statement> inserts;  // one per index
    std::optional<Transaction> adding;
    std::int64_t heldKeys = 0;  // added by addHeld, for all indexes
};

RepeatedKeys::RepeatedKeys(std::size_t indexCount) : m_store(std::make_unique<Store>(indexCount)) {}

RepeatedKeys::~RepeatedKeys() = default;

void RepeatedKeys::addHeld(std::size_t index, std::string_view key) {
    m_store->add(index, key, ++m_store->heldKeys, std::nullopt);
}

void RepeatedKeys::addRecord(std::size_t index, std::string_view key, std::int64_t position,
                             std::string_view label) {
    m_store->add(index, key, m_store->heldKeys + position, label);
}

std::vector<RepeatedKeys::Repeats> RepeatedKeys::count() {
    if (m_store->adding) {
        m_store->adding->commit();
        m_store->adding.reset();
    }
    std::vector<Repeats> counted;
    for (std::size_t index = 0; index < m_store->inserts.size(); ++index) {
        counted.push_back(m_store->count(index));
    }
    return counted;
}

}  // namespace engine::sqlite
