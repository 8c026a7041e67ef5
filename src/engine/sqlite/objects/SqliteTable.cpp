/*
 * Presents one table of an open database: its names, fields, indexes, record count, cursor moves
 * and the appending of records. The constructor creates one cursor and one new record. The cursor
 * is shared with every field object and with the index collection, and the new record is shared
 * with every field object. So moving the table or activating an index changes the record that the
 * fields see. AddNew begins the shared record and Update passes it to the database state.
 */
#include "engine/sqlite/objects/SqliteTable.h"

#include <limits>

#include "engine/sqlite/bulkload/DatabaseState.h"
#include "engine/sqlite/bulkload/NewRecord.h"
#include "engine/sqlite/bulkload/TableState.h"
#include "engine/sqlite/objects/RecordCursor.h"
#include "engine/sqlite/objects/SqliteField.h"
#include "engine/sqlite/objects/SqliteFields.h"
#include "engine/sqlite/objects/SqliteIndex.h"
#include "engine/sqlite/objects/SqliteIndexes.h"

namespace engine::sqlite {

SqliteTable::SqliteTable(std::shared_ptr<DatabaseState> database, TableState& table)
    : m_database(std::move(database)),
      m_table(table),
      m_cursor(std::make_shared<RecordCursor>(m_database, table)),
      m_newRecord(std::make_shared<NewRecord>()),
      m_emptyRecord(VariantArray(table.def().fields.size())) {
    std::vector<std::shared_ptr<Field>> fields;
    const std::vector<FieldSpec>& defs = table.def().fields;
    for (std::size_t position = 0; position < defs.size(); ++position) {
        fields.push_back(std::make_shared<SqliteField>(
            m_database, defs[position], static_cast<int>(position), m_cursor, m_newRecord));
    }
    // Fields and indexes are created once here, so each call of Fields or Indexes returns the same
    // collection.
    m_fields = std::make_shared<SqliteFields>(m_database, table.def(), std::move(fields));
    std::vector<std::shared_ptr<SqliteIndex>> indexes;
    for (std::size_t i = 0; i < table.def().indexes.size(); ++i) {
        indexes.push_back(std::make_shared<SqliteIndex>(m_database, table, i));
    }
    m_indexes = std::make_shared<SqliteIndexes>(m_database, table, std::move(indexes), m_cursor);
}

std::string SqliteTable::Name() {
    m_database->requireOpen();
    return m_table.def().name;
}

std::string SqliteTable::DisplayName(std::int32_t) {
    m_database->requireOpen();
    const auto& def = m_table.def();
    return def.displayName.empty() ? def.name : def.displayName;
}

const std::shared_ptr<engine::Fields>& SqliteTable::Fields() {
    m_database->requireOpen();
    return m_fields;
}

std::shared_ptr<engine::Indexes> SqliteTable::Indexes() {
    m_database->requireOpen();
    return m_indexes;
}

std::int32_t SqliteTable::RecordCount() {
    // The count is clamped to int32; for example, 3,000,000,000 records are reported as
    // 2,147,483,647.
    m_database->requireSettled();
    const std::int64_t count = m_database->recordCount(m_table);
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(count, std::numeric_limits<std::int32_t>::max()));
}

bool SqliteTable::Eof() {
    return m_cursor->eof();
}

void SqliteTable::MoveFirst(std::int32_t) {
    m_cursor->moveFirst();
}

void SqliteTable::Move(std::int32_t rows, std::int32_t) {
    m_cursor->move(rows);
}

const Variant& SqliteTable::NewRecordBuffer(std::int32_t) {
    m_database->requireOpen();
    return m_emptyRecord;
}

void SqliteTable::AddNew(const Variant& buffer) {
    m_database->requireWritable();
    buffer.array();  // raises TypeMismatch for anything but an array
    m_newRecord->begin();
}

void SqliteTable::Update(std::int32_t) {
    m_database->requireWritable();
    // If insert throws, the discard below is skipped, which is how the record stays begun for a
    // retry.
    m_database->insert(m_table, *m_newRecord);
    m_newRecord->discard();
}

void SqliteTable::DeleteAllRecords() {
    m_database->requireWritable();
    m_database->deleteAll(m_table);
}

}  // namespace engine::sqlite
