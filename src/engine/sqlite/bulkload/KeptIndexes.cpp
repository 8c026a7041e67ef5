/*
 * Keeps a table's pending indexes live during a load, one State per index beside the last key
 * appended to it. beforeStore first runs review when due, which drops undecided and doubtful
 * indexes and creates the undecided ones again only into an empty table. It then tests each record
 * against every kept index's last key. A record that would break the order drops that index for
 * the rest of the load. distrust, restart and markBuilt move states from outside, and drop and
 * markBuilt recompute m_anyKept.
 */
#include "engine/sqlite/bulkload/KeptIndexes.h"

#include <algorithm>

#include "engine/sqlite/catalog/Catalog.h"
#include "engine/sqlite/sql/Connection.h"
#include "engine/sqlite/sql/Statement.h"

namespace engine::sqlite {

namespace {

// SQLite's order of stored values: NULL, then integers by value, then texts byte by byte
// (the BINARY collation every index of ours uses).
int compareStored(const StoredView& left, const StoredView& right) {
    // Values of different kinds order by their position in the variant alone; only values of the
    // same kind compare by content.
    if (left.index() != right.index()) return left.index() < right.index() ? -1 : 1;
    if (const auto* number = std::get_if<std::int64_t>(&left)) {
        const std::int64_t other = std::get<std::int64_t>(right);
        return *number < other ? -1 : (*number > other ? 1 : 0);
    }
    if (const auto* text = std::get_if<std::string_view>(&left)) {
        const int order = text->compare(std::get<std::string_view>(right));
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    // Both NULL: equal.
    return 0;
}

// Copies value into slot, reusing the text buffer the slot holds.
void keepCopy(StoredValue& slot, const StoredView& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        slot = *number;
    } else if (const auto* text = std::get_if<std::string_view>(&value)) {
        if (auto* buffer = std::get_if<std::string>(&slot)) {
            buffer->assign(*text);
        } else {
            slot = std::string(*text);
        }
    } else {
        slot = std::monostate{};
    }
}

bool isEmpty(Connection& connection, const TableSpec& table) {
    Statement any(connection, "SELECT 1 FROM " + dataTableName(table.id) + " LIMIT 1");
    return !any.step();
}

}  // namespace

// m_indexes is sized to one entry per index, each starting Undecided.
KeptIndexes::KeptIndexes(const TableSpec& table) : m_table(table), m_indexes(table.indexes.size()) {
    for (const IndexSpec& index : table.indexes) {
        m_keyFields.push_back(fieldPositions(table, index));
    }
    for (std::size_t i = 0; i < m_indexes.size(); ++i) {
        if (!table.indexes[i].pending) m_indexes[i].state = State::Built;
        // Any pending index makes the first beforeStore call review.
        m_reviewDue = m_reviewDue || table.indexes[i].pending;
    }
}

void KeptIndexes::beforeStore(Connection& connection, std::span<const StoredView> records) {
    if (m_reviewDue) review(connection);
    if (!m_anyKept) return;
    const std::size_t fieldCount = m_table.fields.size();
    // Walks the flat span fieldCount values at a time, so 7 values of a 3-field table make two
    // records, and the last value is not looked at.
    for (std::size_t first = 0; first + fieldCount <= records.size(); first += fieldCount) {
        const auto record = records.subspan(first, fieldCount);
        for (std::size_t i = 0; i < m_indexes.size(); ++i) {
            // A drop in mid-batch leaves the index Dropped, so later records of the batch skip it.
            if (m_indexes[i].state == State::Kept && !append(i, record)) drop(connection, i);
        }
    }
}

bool KeptIndexes::isKept(Connection& connection, std::size_t position) const {
    if (m_indexes[position].state != State::Kept) return false;
    // State alone can say Kept while a rollback has removed the index, so the schema is asked.
    Statement present(connection, "SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name = ?");
    present.bindText(1, indexSqlName(m_table.indexes[position].id));
    return present.step();
}

void KeptIndexes::markBuilt(std::size_t position) noexcept {
    m_indexes[position] = {State::Built, {}};
    m_anyKept = anyIn(State::Kept);
}

void KeptIndexes::stopKeeping(Connection& connection) {
    for (std::size_t i = 0; i < m_indexes.size(); ++i) {
        if (m_indexes[i].state == State::Kept) drop(connection, i);
    }
}

void KeptIndexes::tableEmptied() noexcept {
    for (Watched& index : m_indexes) index.lastKey.clear();
}

void KeptIndexes::distrust() noexcept {
    for (Watched& index : m_indexes) {
        if (index.state == State::Kept || index.state == State::Dropped) {
            index = {State::Doubtful, {}};
            m_reviewDue = true;
        }
    }
    m_anyKept = false;
}

void KeptIndexes::restart() noexcept {
    for (Watched& index : m_indexes) index = {State::Undecided, {}};
    m_reviewDue = !m_indexes.empty();
    m_anyKept = false;
}

void KeptIndexes::review(Connection& connection) {
    // Creating is worthwhile only while the table is empty, and a busy statement would keep SQLite
    // from dropping.
    const bool keep =
        anyIn(State::Undecided) && !connection.anyStatementBusy() && isEmpty(connection, m_table);
    for (std::size_t i = 0; i < m_indexes.size(); ++i) {
        const State state = m_indexes[i].state;
        if (state != State::Undecided && state != State::Doubtful) continue;
        // An index of a load that was cut off may still be in the file.
        drop(connection, i);
        // Doubtful indexes stay Dropped, to be built by their rebuild.
        if (keep && state == State::Undecided) {
            connection.exec(Catalog::createIndexSql(m_table, m_table.indexes[i]));
            m_indexes[i].state = State::Kept;
            m_anyKept = true;
        }
    }
    m_reviewDue = false;
}

bool KeptIndexes::append(std::size_t position, std::span<const StoredView> record) {
    const IndexSpec& index = m_table.indexes[position];
    const std::vector<int>& keyFields = m_keyFields[position];
    std::vector<StoredValue>& lastKey = m_indexes[position].lastKey;
    // With no last key the first record always appends.
    if (!lastKey.empty()) {
        int order = 0;
        bool partlyNull = false;
        for (std::size_t k = 0; k < keyFields.size(); ++k) {
            const StoredView& value = record[static_cast<std::size_t>(keyFields[k])];
            partlyNull = partlyNull || std::holds_alternative<std::monostate>(value);
            // The first differing field decides the order, but later fields are still scanned for
            // NULL. For a unique index, (1, NULL) after (1, NULL) appends because the key is
            // partly NULL, while (2, "a") after (3, "b") gives -1 and fails.
            if (order == 0) order = compareStored(value, viewOf(lastKey[k]));
        }
        if (order < 0 || (order == 0 && index.unique && !partlyNull)) return false;
    }
    lastKey.resize(keyFields.size());
    for (std::size_t k = 0; k < keyFields.size(); ++k) {
        keepCopy(lastKey[k], record[static_cast<std::size_t>(keyFields[k])]);
    }
    return true;
}

void KeptIndexes::drop(Connection& connection, std::size_t position) {
    connection.exec("DROP INDEX IF EXISTS " + indexSqlName(m_table.indexes[position].id));
    // Clears the last key, so a later keeping starts afresh.
    m_indexes[position] = {State::Dropped, {}};
    m_anyKept = anyIn(State::Kept);
}

bool KeptIndexes::anyIn(State state) const noexcept {
    return std::any_of(m_indexes.begin(), m_indexes.end(),
                       [state](const Watched& index) { return index.state == state; });
}

}  // namespace engine::sqlite
