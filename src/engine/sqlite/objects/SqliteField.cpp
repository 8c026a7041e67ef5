/*
 * Binds one field of a table to the table's shared cursor for reading and to its shared new record
 * for writing. Each access goes through the database state's checks.
 */
#include "engine/sqlite/objects/SqliteField.h"

#include "engine/sqlite/bulkload/DatabaseState.h"
#include "engine/sqlite/bulkload/NewRecord.h"
#include "engine/sqlite/catalog/Schema.h"
#include "engine/sqlite/objects/RecordCursor.h"
#include "engine/sqlite/values/ValueConversion.h"

namespace engine::sqlite {

SqliteField::SqliteField(std::shared_ptr<DatabaseState> database, const FieldSpec& def,
                         int position, std::shared_ptr<RecordCursor> cursor,
                         std::shared_ptr<NewRecord> newRecord)
    : m_database(std::move(database)),
      m_def(def),
      m_position(position),
      m_cursor(std::move(cursor)),
      m_newRecord(std::move(newRecord)) {}

std::string SqliteField::Name() {
    m_database->requireOpen();
    return m_def.name;
}

const Variant& SqliteField::Value() {
    // The returned reference stays valid until the next Value call on this field, which overwrites
    // m_value and reuses its text buffer.
    m_cursor->read(m_def, m_position, m_value);
    return m_value;
}

void SqliteField::SetValue(const Variant& value) {
    m_database->requireWritable();
    m_newRecord->set(m_def, m_position, value);
}

}  // namespace engine::sqlite
