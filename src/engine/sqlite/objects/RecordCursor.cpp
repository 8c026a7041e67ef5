/*
 * Reads one table's records through a single SELECT, prepared at the first move and prepared again
 * after setOrder changes the order, and turns each stored column into a Variant of its field's
 * type. A stored value whose storage type or range does not fit its field makes the whole file
 * count as not a database. m_started tells whether the statement was stepped since the last order
 * change; m_onRow tells whether it stands on a row.
 */
#include "engine/sqlite/objects/RecordCursor.h"

#include <limits>

#include "engine/Error.h"
#include "engine/ErrorCodes.h"
#include "engine/sqlite/bulkload/DatabaseState.h"
#include "engine/sqlite/bulkload/TableState.h"
#include "engine/sqlite/bulkload/WritingDatabases.h"
#include "engine/sqlite/text/Messages.h"

namespace engine::sqlite {

namespace {

[[noreturn]] void damaged(const DatabaseState& database) {
    throw Error(codes::NotADatabase, messages::notADatabase(database.path()));
}

// The stored value must be an integer between low and high; e.g. 40000 read for an Int16 field
// exceeds 32767 and throws NotADatabase.
std::int64_t checkedInteger(const DatabaseState& database, const Statement::Value& stored,
                            Statement::ColumnType type, std::int64_t low, std::int64_t high) {
    if (type != Statement::ColumnType::Integer) damaged(database);
    const std::int64_t number = stored.integer();
    if (number < low || number > high) damaged(database);
    return number;
}

}  // namespace

RecordCursor::RecordCursor(std::shared_ptr<DatabaseState> database, TableState& table)
    : m_database(std::move(database)), m_table(table) {}

void RecordCursor::setOrder(const IndexSpec* index) {
    // Finalizing the statement uses the connection.
    m_database->requireSettled();
    // Builds the column of each index field followed by a comma, so moveFirst can append rowid and
    // insertion order breaks ties.
    m_orderBy.clear();
    if (index) {
        for (int position : fieldPositions(m_table.def(), *index)) {
            m_orderBy += columnName(position) + ", ";
        }
    }
    // Dropping the statement makes the next move prepare it with the new order; clearing m_started
    // sends the next read or eof back to moveFirst.
    m_select.reset();
    m_started = false;
    m_onRow = false;
}

void RecordCursor::moveFirst() {
    Connection& connection = m_database->connection();
    if (m_select) m_select->reset();
    m_database->stopKeepingIndexes();
    if (!m_select) {
        const std::string columns = columnList(m_table.def());
        m_select = std::make_unique<Statement>(connection, "SELECT " + columns + " FROM " +
                                                               dataTableName(m_table.def().id) +
                                                               " ORDER BY " + m_orderBy + "rowid");
    }
    m_started = true;
    // Cleared before stepping, so a step that throws leaves the cursor on no row.
    m_onRow = false;
    m_onRow = m_select->step();
}

void RecordCursor::move(int rows) {
    if (rows < 0) {
        throw Error(codes::InvalidArgument, messages::cursorForwardOnly());
    }
    ensureStarted();
    // Each step first checks that there is a row to leave: moving 2 from the last record steps
    // once, then throws NoCurrentRecord. Zero rows only starts the cursor.
    for (int i = 0; i < rows; ++i) {
        if (!m_onRow) throw Error(codes::NoCurrentRecord, messages::endOfTable());
        m_database->requireSettled();
        m_onRow = false;
        m_onRow = m_select->step();
    }
    // Once past the last record, settleAll is called on the writing databases.
    if (!m_onRow) m_database->writingDatabases().settleAll();
}

bool RecordCursor::eof() {
    ensureStarted();
    return !m_onRow;
}

void RecordCursor::read(const FieldSpec& field, int position, Variant& value) {
    m_database->requireSettled();
    // A cursor never moved is placed on the first record before reading.
    if (!m_started) moveFirst();
    if (!m_onRow) throw Error(codes::NoCurrentRecord, messages::noCurrentRecord());
    const Statement::Value stored = m_select->columnValue(position);
    const Statement::ColumnType type = stored.type();
    // NULL reads as an empty Variant whatever the field type.
    if (type == Statement::ColumnType::Null) {
        value = Variant();
        return;
    }
    switch (field.type) {
        case FieldType::Text:
            if (type != Statement::ColumnType::Text) damaged(*m_database);
            value.assignText(stored.text());
            return;
        case FieldType::Int16:
            value.assign(static_cast<std::int16_t>(
                checkedInteger(*m_database, stored, type, std::numeric_limits<std::int16_t>::min(),
                               std::numeric_limits<std::int16_t>::max())));
            return;
        case FieldType::Int32:
            value.assign(static_cast<std::int32_t>(
                checkedInteger(*m_database, stored, type, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max())));
            return;
        case FieldType::Bool:
            value.assign(checkedInteger(*m_database, stored, type, 0, 1) != 0);
            return;
    }
    // A field type not handled above is also treated as damage.
    damaged(*m_database);
}

void RecordCursor::ensureStarted() {
    m_database->requireOpen();
    if (!m_started) moveFirst();
}

}  // namespace engine::sqlite
