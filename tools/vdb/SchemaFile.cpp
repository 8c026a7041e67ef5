/*
 * Turns a JSON schema text into engine::sqlite::Schema and rejects anything outside the expected
 * shape. Node pairs each JSON value with its path, so each failure names where it happened, e.g.
 * "tables[0].fields[2]: …". The parsers user, table, field and index each call requireObject with
 * their allowed keys, then read members through name, optionalText and elements. A table's fields
 * are parsed before its indexes, so index can check its field names against the table being built.
 * readSchemaFile reads the text from disk for parseSchema.
 */
#include "vdb/SchemaFile.h"

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/Error.h"
#include "engine/Utf8Path.h"
#include "vdb/CommandError.h"

namespace vdb {

namespace {

using engine::sqlite::FieldType;
using nlohmann::json;

// A JSON value together with its path in the document, for messages.
struct Node {
    // A reference into the parsed document, which must outlive the Node.
    const json& value;
    std::string path;

    [[noreturn]] void fail(const std::string& fault) const {
        // The root's empty path adds no prefix, so its messages follow "Schema fehlerhaft: "
        // directly.
        throw CommandError("Schema fehlerhaft: " + (path.empty() ? "" : path + ": ") + fault);
    }

    Node member(const std::string& key) const {
        // Every caller checks has() or the array's size first, so at() finds the key or position.
        return {value.at(key), path.empty() ? key : path + "." + key};
    }
    Node element(std::size_t position) const {
        return {value.at(position), path + "[" + std::to_string(position) + "]"};
    }
    bool has(const std::string& key) const { return value.contains(key); }
};

// Any key outside allowed is an error, so a misspelt key is reported rather than ignored.
void requireObject(const Node& node, std::initializer_list<const char*> allowed) {
    if (!node.value.is_object()) node.fail("erwartet wird ein Objekt {…}");
    for (const auto& item : node.value.items()) {
        const bool known = std::any_of(allowed.begin(), allowed.end(),
                                       [&](const char* key) { return item.key() == key; });
        if (!known) node.fail("unbekannter Schlüssel " + engine::quoted(item.key()));
    }
}

std::string text(const Node& node) {
    if (!node.value.is_string()) node.fail("erwartet wird ein Text in Anführungszeichen");
    return node.value.get<std::string>();
}

// A required, non-empty text member.
std::string name(const Node& parent, const std::string& key) {
    // The missing-key message is reported on the parent, since the absent member has no Node of
    // its own.
    if (!parent.has(key)) parent.fail("der Schlüssel " + engine::quoted(key) + " fehlt");
    std::string result = text(parent.member(key));
    // An empty text is reported at the member's own path.
    if (result.empty()) parent.member(key).fail("der Name ist leer");
    return result;
}

std::string optionalText(const Node& parent, const std::string& key) {
    return parent.has(key) ? text(parent.member(key)) : std::string();
}

// The elements of an array member; none when the member is absent and not required.
std::vector<Node> elements(const Node& parent, const std::string& key, bool required) {
    // An absent optional array yields no elements. A present member that is not an array fails,
    // even when it is optional.
    if (!parent.has(key)) {
        if (required) parent.fail("der Schlüssel " + engine::quoted(key) + " fehlt");
        return {};
    }
    const Node array = parent.member(key);
    if (!array.value.is_array()) array.fail("erwartet wird eine Liste […]");
    std::vector<Node> result;
    for (std::size_t i = 0; i < array.value.size(); ++i) result.push_back(array.element(i));
    return result;
}

FieldType fieldType(const Node& node) {
    const std::string type = text(node);
    for (FieldType candidate :
         {FieldType::Text, FieldType::Int16, FieldType::Int32, FieldType::Bool}) {
        // Names are compared exactly, so "Text" or "INT16" are refused.
        if (type == typeName(candidate)) return candidate;
    }
    // fail never returns, so no return statement follows it.
    node.fail("unbekannter Feldtyp " + engine::quoted(type) +
              " (erlaubt: text, int16, int32, bool)");
}

std::int32_t textSize(const Node& node) {
    // The range is checked as int64 before narrowing, so 0, negatives, fractions and values above
    // 2147483647 all fail instead of wrapping.
    const bool positive =
        node.value.is_number_integer() && node.value.get<std::int64_t>() > 0 &&
        node.value.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
    if (!positive) node.fail("erwartet wird eine ganze Zahl größer als 0");
    return node.value.get<std::int32_t>();
}

engine::sqlite::FieldSpec field(const Node& node) {
    requireObject(node, {"name", "type", "size"});
    engine::sqlite::FieldSpec described;
    described.name = name(node, "name");
    if (!node.has("type")) node.fail("der Schlüssel " + engine::quoted("type") + " fehlt");
    described.type = fieldType(node.member("type"));
    if (node.has("size")) {
        // size is accepted only on text fields. A text field without it keeps FieldSpec's default
        // size.
        if (described.type != FieldType::Text) node.fail("eine Größe (size) gibt es nur für Text");
        described.size = textSize(node.member("size"));
    }
    return described;
}

engine::sqlite::IndexSpec index(const Node& node, const engine::sqlite::TableSpec& table) {
    requireObject(node, {"name", "displayName", "fields", "unique"});
    engine::sqlite::IndexSpec described;
    described.name = name(node, "name");
    described.displayName = optionalText(node, "displayName");
    for (const Node& fieldName : elements(node, "fields", true)) {
        // Each name is checked against the fields already parsed into this table.
        described.fields.push_back(text(fieldName));
        const bool known =
            std::any_of(table.fields.begin(), table.fields.end(),
                        [&](const auto& f) { return f.name == described.fields.back(); });
        if (!known)
            fieldName.fail("die Tabelle hat kein Feld " + engine::quoted(described.fields.back()));
    }
    // An empty fields list passes the loop without error, so it is refused here.
    if (described.fields.empty())
        node.member("fields").fail("ein Index braucht mindestens ein Feld");
    if (node.has("unique")) {
        const Node unique = node.member("unique");
        if (!unique.value.is_boolean()) unique.fail("erwartet wird true oder false");
        // When absent, unique keeps IndexSpec's default.
        described.unique = unique.value.get<bool>();
    }
    return described;
}

engine::sqlite::TableSpec table(const Node& node) {
    requireObject(node, {"name", "displayName", "fields", "indexes"});
    engine::sqlite::TableSpec described;
    described.name = name(node, "name");
    described.displayName = optionalText(node, "displayName");
    // Fields are read before indexes, so index can look their names up in described.
    for (const Node& f : elements(node, "fields", true)) described.fields.push_back(field(f));
    if (described.fields.empty())
        node.member("fields").fail("eine Tabelle braucht mindestens ein Feld");
    for (const Node& i : elements(node, "indexes", false))
        described.indexes.push_back(index(i, described));
    return described;
}

engine::sqlite::UserSpec user(const Node& node) {
    requireObject(node, {"name", "password"});
    // An absent password gives an empty text, and the third member is value-initialised.
    return {name(node, "name"), optionalText(node, "password"), {}};
}

}  // namespace

engine::sqlite::Schema parseSchema(const std::string& jsonText) {
    json document;
    try {
        document = json::parse(jsonText);
    } catch (const json::parse_error& error) {
        // error.byte is the byte position nlohmann reports for the parse error.
        throw CommandError("Schema fehlerhaft: kein gültiges JSON (bei Zeichen " +
                           std::to_string(error.byte) + ")");
    }
    const Node root{document, ""};
    // users and tables are both required. An empty tables list is allowed, but an empty users list
    // is not.
    requireObject(root, {"users", "tables"});
    engine::sqlite::Schema schema;
    for (const Node& u : elements(root, "users", true)) schema.users.push_back(user(u));
    if (schema.users.empty()) root.member("users").fail("mindestens ein Benutzer ist nötig");
    for (const Node& t : elements(root, "tables", true)) schema.tables.push_back(table(t));
    return schema;
}

engine::sqlite::Schema readSchemaFile(const std::string& file) {
    std::ifstream in(engine::pathFromUtf8(file), std::ios::binary);
    if (!in) throw CommandError("Die Schemadatei " + engine::quoted(file) + " ist nicht lesbar.");
    // The whole file is read as bytes and handed to parseSchema unchanged.
    return parseSchema({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
}

std::string typeName(FieldType type) {
    switch (type) {
        case FieldType::Text:
            return "text";
        case FieldType::Int16:
            return "int16";
        case FieldType::Int32:
            return "int32";
        case FieldType::Bool:
            return "bool";
    }
    // Reached only for a value outside the four enumerators.
    return "?";
}

}  // namespace vdb
