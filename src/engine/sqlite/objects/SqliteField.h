#pragma once

#include <memory>
#include <string>

#include "engine/Field.h"

namespace engine::sqlite {

class DatabaseState;
class NewRecord;
class RecordCursor;
struct FieldSpec;

// A field that reads through its table's cursor and writes into its table's new record.
class SqliteField : public Field {
public:
    // The field def at position of its table.
    SqliteField(std::shared_ptr<DatabaseState> database, const FieldSpec& def, int position,
                std::shared_ptr<RecordCursor> cursor, std::shared_ptr<NewRecord> newRecord);

    std::string Name() override;
    const Variant& Value() override;
    // Throws ReadOnly, NoNewRecord (no AddNew) or ValueRefused (see toStored); a refused
    // value leaves the new record as it was.
    void SetValue(const Variant& value) override;

private:
    std::shared_ptr<DatabaseState> m_database;
    const FieldSpec& m_def;  // owned by the database's TableState, which lives as long
    int m_position;
    std::shared_ptr<RecordCursor> m_cursor;
    std::shared_ptr<NewRecord> m_newRecord;
    Variant m_value;  // the value read last
};

}  // namespace engine::sqlite
