/*
 * Lists a table's index objects and selects which one orders the table's shared cursor. The
 * constructor maps each defined index name to its position. Activate resolves a name or a number
 * through positionOf and hands the cursor a pointer to that index's definition.
 */
#include "engine/sqlite/objects/SqliteIndexes.h"

#include "engine/Error.h"
#include "engine/ErrorCodes.h"
#include "engine/sqlite/bulkload/DatabaseState.h"
#include "engine/sqlite/bulkload/TableState.h"
#include "engine/sqlite/objects/RecordCursor.h"
#include "engine/sqlite/objects/SqliteIndex.h"
#include "engine/sqlite/text/Messages.h"

namespace engine::sqlite {

SqliteIndexes::SqliteIndexes(std::shared_ptr<DatabaseState> database, TableState& table,
                             std::vector<std::shared_ptr<SqliteIndex>> indexes,
                             std::shared_ptr<RecordCursor> cursor)
    : m_database(std::move(database)),
      m_table(table),
      m_indexes(std::move(indexes)),
      m_cursor(std::move(cursor)) {
    const auto& defs = m_table.def().indexes;
    for (std::size_t i = 0; i < defs.size(); ++i) m_names.add(defs[i].name, static_cast<int>(i));
}

std::int32_t SqliteIndexes::Count() {
    m_database->requireOpen();
    return static_cast<std::int32_t>(m_indexes.size());
}

std::shared_ptr<Index> SqliteIndexes::ItemAt(std::int32_t position) {
    // Count also checks that the database is open, so a closed database fails before the range
    // test.
    if (position < 0 || position >= Count()) {
        throw Error(codes::InvalidArgument, messages::invalidIndexNumber(position));
    }
    return m_indexes[static_cast<std::size_t>(position)];
}

void SqliteIndexes::Activate(const Variant& key) {
    m_database->requireOpen();
    const int position = positionOf(key);
    m_cursor->setOrder(&m_table.def().indexes[static_cast<std::size_t>(position)]);
}

// Numbers are range-checked below, while a name found in the map returns at once, because the map
// holds only positions taken from the definitions. Example: Int16 5 on a table with three indexes
// gives NoSuchIndex naming "5".
int SqliteIndexes::positionOf(const Variant& key) {
    std::int32_t position = -1;
    switch (key.type()) {
        case Variant::Type::Int16:
            position = key.int16();
            break;
        case Variant::Type::Int32:
            position = key.int32();
            break;
        case Variant::Type::Text:
            if (auto found = m_names.find(key.text())) return *found;
            throw Error(codes::NoSuchIndex, messages::noSuchIndex(m_table.def().name, key.text()));
        default:
            throw Error(codes::TypeMismatch, messages::indexKeyType());
    }
    if (position < 0 || position >= Count()) {
        throw Error(codes::NoSuchIndex,
                    messages::noSuchIndex(m_table.def().name, std::to_string(position)));
    }
    return position;
}

}  // namespace engine::sqlite
