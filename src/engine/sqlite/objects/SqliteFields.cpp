/*
 * Holds a table's field objects by position, together with their names and a name index, so a
 * field is found either by position or by name. A lookup by name first tries the position after
 * the last hit.
 */
#include "engine/sqlite/objects/SqliteFields.h"

#include "engine/Error.h"
#include "engine/ErrorCodes.h"
#include "engine/sqlite/bulkload/DatabaseState.h"
#include "engine/sqlite/catalog/Schema.h"
#include "engine/sqlite/text/Messages.h"

namespace engine::sqlite {

SqliteFields::SqliteFields(std::shared_ptr<DatabaseState> database, const TableSpec& table,
                           std::vector<std::shared_ptr<Field>> fields)
    : m_database(std::move(database)), m_tableName(table.name), m_fields(std::move(fields)) {
    // Names are taken from table in its order, so fields must hold one entry per field in that
    // same order; Item indexes m_fields by name position.
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
        m_fieldNames.push_back(table.fields[i].name);
        m_names.add(m_fieldNames.back(), static_cast<int>(i));
    }
}

std::int32_t SqliteFields::Count() {
    m_database->requireOpen();
    return static_cast<std::int32_t>(m_fields.size());
}

std::shared_ptr<Field> SqliteFields::ItemAt(std::int32_t position) {
    // Count also checks that the database is open.
    if (position < 0 || position >= Count()) {
        throw Error(codes::InvalidArgument, messages::invalidFieldNumber(position));
    }
    return m_fields[static_cast<std::size_t>(position)];
}

const std::shared_ptr<Field>& SqliteFields::Item(const Variant& key) {
    m_database->requireOpen();
    const std::string& name = key.text();
    // A copy asks for the fields record after record in the same order, mostly field order:
    // trying the field after the last one found spares hashing the name.
    const std::size_t guess = m_nextGuess < m_fieldNames.size() ? m_nextGuess : 0;
    const std::size_t position =
        guess < m_fieldNames.size() && m_fieldNames[guess] == name ? guess : positionOf(name);
    m_nextGuess = position + 1;
    return m_fields[position];
}

std::size_t SqliteFields::positionOf(const std::string& name) const {
    const auto found = m_names.find(name);
    if (!found) throw Error(codes::NoSuchField, messages::noSuchField(m_tableName, name));
    return static_cast<std::size_t>(*found);
}

}  // namespace engine::sqlite
