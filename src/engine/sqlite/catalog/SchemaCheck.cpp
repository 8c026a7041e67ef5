/*
 * Checks a caller's Schema and rewrites it for a new file. It walks the tables in order, each
 * table's fields and then its indexes, and the users last, throwing at the first problem.
 * UniqueNames keeps one folded-name set per scope, so the same field name may appear in different
 * tables. Table ids and index ids are both numbered from 1, and index ids run across the whole
 * schema.
 */
#include "engine/sqlite/catalog/SchemaCheck.h"

#include <set>

#include "engine/Error.h"
#include "engine/ErrorCodes.h"
#include "engine/sqlite/catalog/Catalog.h"
#include "engine/sqlite/catalog/PasswordHash.h"
#include "engine/sqlite/text/Messages.h"
#include "engine/sqlite/text/NameFold.h"
#include "engine/sqlite/text/NameIndex.h"

namespace engine::sqlite {

namespace {

[[noreturn]] void invalid(const std::string& problem) {
    throw Error(codes::InvalidArgument, messages::invalidSchema(problem));
}

// Refuses empty names and names that repeat case-insensitively within one set.
class UniqueNames {
public:
    explicit UniqueNames(const char* kind) : m_kind(kind) {}
    void add(const std::string& name) {
        if (name.empty()) invalid(std::string(m_kind) + " ohne Namen.");
        // Names are compared after foldName, so "Name" and "NAME" collide, and the set's failed
        // insert reports the repeat.
        if (!m_seen.insert(foldName(name)).second) {
            invalid(std::string(m_kind) + " " + messages::quoted(name) + " ist doppelt.");
        }
    }

private:
    const char* m_kind;
    std::set<std::string> m_seen;
};

// Checks field; a field that holds no text keeps no size.
void checkField(FieldSpec& field) {
    // Every listed type returns, so the throw below is reached only by a value outside the
    // enumerators.
    switch (field.type) {
        case FieldType::Text:
            if (field.size < 1 || field.size > Catalog::kMaxTextSize) {
                invalid("Feld " + messages::quoted(field.name) + " hat die ungültige Länge " +
                        std::to_string(field.size) + ".");
            }
            return;
        case FieldType::Int16:
        case FieldType::Int32:
        case FieldType::Bool:
            field.size = 0;
            return;
    }
    invalid("Feld " + messages::quoted(field.name) + " hat einen unbekannten Typ.");
}

void checkIndex(const IndexSpec& index, const NameIndex& fields) {
    if (index.fields.empty()) invalid("Index " + messages::quoted(index.name) + " ohne Felder.");
    for (const std::string& name : index.fields) {
        if (!fields.find(name)) {
            invalid("Index " + messages::quoted(index.name) + " nennt das unbekannte Feld " +
                    messages::quoted(name) + ".");
        }
    }
}

// Checks table and gives it and its indexes their ids; every index is built.
void checkTable(TableSpec& table, std::int64_t id, std::int64_t& nextIndexId) {
    table.id = id;
    if (table.fields.empty()) invalid("Tabelle " + messages::quoted(table.name) + " ohne Felder.");
    UniqueNames fieldNames("Feld");
    // positions is complete before any index is checked, so an index may name any field of its
    // table.
    NameIndex positions;
    int position = 0;
    for (FieldSpec& field : table.fields) {
        fieldNames.add(field.name);
        checkField(field);
        positions.add(field.name, position++);
    }
    UniqueNames indexNames("Index");
    for (IndexSpec& index : table.indexes) {
        indexNames.add(index.name);
        checkIndex(index, positions);
        // Example: two indexes on table 1 and one on table 2 get ids 1, 2 and 3, so each idx_<id>
        // is unique within the file.
        index.id = nextIndexId++;
        index.pending = false;
    }
}

}  // namespace

Schema catalogFromSchema(Schema schema) {
    if (schema.users.empty()) invalid("kein Benutzer angegeben.");
    UniqueNames tableNames("Tabelle");
    // Ids start at 1 because Catalog::load rejects table and index ids of 0 or below.
    std::int64_t nextTableId = 1;
    std::int64_t nextIndexId = 1;
    for (TableSpec& table : schema.tables) {
        tableNames.add(table.name);
        checkTable(table, nextTableId++, nextIndexId);
    }
    UniqueNames userNames("Benutzer");
    for (UserSpec& user : schema.users) {
        userNames.add(user.name);
        // A repeated user name throws before its password is hashed, and the plain password is
        // cleared once hashed.
        user.passwordHash = hashPassword(user.password);
        user.password.clear();
    }
    return schema;
}

}  // namespace engine::sqlite
