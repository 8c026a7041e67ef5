/*
 * Builds the benchmark's two source files from one table description and one seeded record stream.
 * benchTables describes Kunden, Termine and Produkte. writeVdbSource fills those tables through
 * the engine's Table and Fields objects. writeSqliteSource turns the same description into plain
 * CREATE TABLE and INSERT statements and binds each value itself. Both writers start a new
 * CustomerGenerator with the default seed and draw records in the same order, Kunden then Termine
 * then Produkte, so the two files get the same values; in both, indexes are built only once every
 * record is in.
 */
#include "BenchData.h"

#include <sqlite3.h>

#include <array>
#include <functional>
#include <stdexcept>
#include <vector>

#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Fields.h"
#include "engine/Index.h"
#include "engine/Indexes.h"
#include "engine/Table.h"
#include "engine/Tables.h"
#include "engine/sqlite/SqliteEngine.h"

namespace bench {

namespace {

using engine::sqlite::FieldType;

// Letters to draw text from; about one in six is a two-byte umlaut.
const std::array<const char*, 24> kLetters = {"a", "b", "e", "i", "k", "l", "m", "n",
                                              "o", "r", "s", "t", "u", "h", "g", " ",
                                              "d", "c", "ä", "ö", "ü", "ß", "Ä", "Ü"};

// Ten fields, in the order customerRecord yields its values and insertRows binds its ten
// placeholders; the ID index is unique, the Name index is not.
engine::sqlite::TableSpec customerTable() {
    engine::sqlite::TableSpec table{"Kunden", "Kunden", {}, {}};
    table.fields = {{"ID", FieldType::Int32},           {"Stufe", FieldType::Int16},
                    {"Aktiv", FieldType::Bool},         {"Name", FieldType::Text, 60},
                    {"Vorname", FieldType::Text, 60},   {"Strasse", FieldType::Text, 60},
                    {"Ort", FieldType::Text, 60},       {"Email", FieldType::Text, 60},
                    {"Bemerkung", FieldType::Text, 60}, {"Umsatz", FieldType::Int32}};
    table.indexes = {{"ID", "ID", {"ID"}, true}, {"Name", "Name", {"Name"}, false}};
    return table;
}

// Three fields, the count writeSqliteSource binds for each small table; only ID is indexed,
// uniquely.
engine::sqlite::TableSpec appointmentTable() {
    return {"Termine",
            "Termine",
            {{"ID", FieldType::Int32},
             {"KundenID", FieldType::Int32},
             {"Betreff", FieldType::Text, 60}},
            {{"ID", "ID", {"ID"}, true}}};
}

// No indexes, so plainCreateIndexSql returns no statement for Produkte.
engine::sqlite::TableSpec productTable() {
    return {"Produkte",
            "Produkte",
            {{"ID", FieldType::Int32},
             {"Bezeichnung", FieldType::Text, 60},
             {"Preis", FieldType::Int32}},
            {}};
}

// The values of record `id` of a table, in field order.
std::vector<engine::Variant> smallRecord(const std::string& table, std::int32_t id,
                                         CustomerGenerator& generator) {
    // A whole customer is drawn although only one or two of its values are kept, so the generator
    // moves on by the same amount for every small-table record.
    const Customer customer = generator.next(id);
    // Any table other than Termine gets the Produkte layout. The second value is id % 1000; with
    // ids up to 500 it equals id, so record 7 points at customer 7.
    if (table == "Termine") return {id, id % 1000, customer.texts[0]};
    return {id, customer.texts[1], customer.revenue};
}

// Values run id, level, active, the six texts, revenue, matching customerTable's ten fields.
std::vector<engine::Variant> customerRecord(const Customer& c) {
    std::vector<engine::Variant> values = {c.id, c.level, c.active};
    for (const std::string& text : c.texts) values.emplace_back(text);
    values.emplace_back(c.revenue);
    return values;
}

// Values are set by position, so they must come in the table's field order and be no more than its
// fields.
void appendRecord(engine::Table& table, engine::Fields& fields,
                  const std::vector<engine::Variant>& values) {
    table.AddNew(table.NewRecordBuffer(0));
    for (std::size_t i = 0; i < values.size(); ++i) {
        fields.ItemAt(static_cast<std::int32_t>(i))->SetValue(values[i]);
    }
    table.Update(32);
}

// SQLITE_DONE and SQLITE_ROW come from sqlite3_step and count as success here; any other code
// throws with the connection's current error message.
void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db));
    }
}

void exec(sqlite3* db, const std::string& sql) {
    check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db);
}

// Parameter columns count from 1. Int16, Int32 and Boolean all go in as SQLite integers, true as
// 1; any other Variant type is bound as NULL.
void bindValue(sqlite3_stmt* statement, int column, const engine::Variant& value) {
    switch (value.type()) {
        case engine::Variant::Type::Text:
            // SQLITE_TRANSIENT has SQLite copy the bytes at bind time, so the binding does not
            // depend on the Variant after this call.
            sqlite3_bind_text(statement, column, value.text().data(),
                              static_cast<int>(value.text().size()), SQLITE_TRANSIENT);
            break;
        case engine::Variant::Type::Int16:
            sqlite3_bind_int(statement, column, value.int16());
            break;
        case engine::Variant::Type::Int32:
            sqlite3_bind_int(statement, column, value.int32());
            break;
        case engine::Variant::Type::Boolean:
            sqlite3_bind_int(statement, column, value.boolean() ? 1 : 0);
            break;
        default:
            sqlite3_bind_null(statement, column);
            break;
    }
}

// One prepared statement serves every record; for fieldCount 3 it reads INSERT INTO t VALUES (?,
// ?, ?). recordOf is called with ids 1 to records in order and must return at least fieldCount
// values; records of 0 inserts nothing.
void insertRows(sqlite3* db, const std::string& table, int fieldCount, std::int32_t records,
                const std::function<std::vector<engine::Variant>(std::int32_t)>& recordOf) {
    std::string sql = "INSERT INTO " + table + " VALUES (?";
    for (int i = 1; i < fieldCount; ++i) sql += ", ?";
    sql += ")";
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), db);
    for (std::int32_t id = 1; id <= records; ++id) {
        const auto values = recordOf(id);
        for (int i = 0; i < fieldCount; ++i) bindValue(statement, i + 1, values[i]);
        check(sqlite3_step(statement), db);
        // Reset lets the same statement step again; every parameter is bound anew for the next
        // record.
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
}

// Text becomes TEXT and every other type, Bool and Int16 included, INTEGER; a Text field's length
// of 60 is not carried into the SQL.
const char* sqlType(FieldType type) {
    return type == FieldType::Text ? "TEXT" : "INTEGER";
}

}  // namespace

std::vector<engine::sqlite::TableSpec> benchTables() {
    return {customerTable(), appointmentTable(), productTable()};
}

// For Produkte this gives CREATE TABLE Produkte (ID INTEGER, Bezeichnung TEXT, Preis INTEGER)
// STRICT; STRICT makes SQLite reject a value whose type does not fit its column.
std::string plainCreateTableSql(const engine::sqlite::TableSpec& table) {
    std::string sql = "CREATE TABLE " + table.name + " (";
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
        sql += (i ? ", " : "") + table.fields[i].name + " " + sqlType(table.fields[i].type);
    }
    return sql + ") STRICT";
}

// Each index is named after its table and itself, e.g. CREATE UNIQUE INDEX Kunden_ID ON
// Kunden(ID).
std::vector<std::string> plainCreateIndexSql(const engine::sqlite::TableSpec& table) {
    std::vector<std::string> statements;
    for (const auto& index : table.indexes) {
        std::string sql = std::string(index.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
                          table.name + "_" + index.name + " ON " + table.name + "(";
        for (std::size_t i = 0; i < index.fields.size(); ++i) {
            sql += (i ? ", " : "") + index.fields[i];
        }
        statements.push_back(sql + ")");
    }
    return statements;
}

std::vector<BaselineTable> baselineTables() {
    std::vector<BaselineTable> tables;
    for (const auto& table : benchTables()) {
        std::vector<std::string> columns;
        // Columns follow field order, which the ByColumn copy uses for both its column list and
        // its SELECT.
        for (const auto& field : table.fields) columns.push_back(field.name);
        tables.push_back(
            {table.name, columns, plainCreateTableSql(table), plainCreateIndexSql(table)});
    }
    return tables;
}

CustomerGenerator::CustomerGenerator(std::uint32_t seed) : m_random(seed) {}

std::string CustomerGenerator::text() {
    // 5 + r % 56 gives 5 to 60 letters; as umlauts take two bytes, a text can reach 120 bytes.
    const std::size_t characters = 5 + m_random() % 56;
    std::string result;
    for (std::size_t i = 0; i < characters; ++i) result += kLetters[m_random() % kLetters.size()];
    return result;
}

Customer CustomerGenerator::next(std::int32_t id) {
    Customer customer;
    customer.id = id;
    // Draws come in a fixed order, level, active, six texts, revenue; changing it changes every
    // later record. level stays below 32000 to fit int16, revenue below two billion to fit int32.
    customer.level = static_cast<std::int16_t>(m_random() % 32000);
    customer.active = m_random() % 2 == 0;
    for (std::string& text : customer.texts) text = this->text();
    customer.revenue = static_cast<std::int32_t>(m_random() % 2000000000);
    return customer;
}

void writeVdbSource(const std::filesystem::path& file, std::int32_t records,
                    engine::sqlite::Protection protection) {
    engine::sqlite::createDatabase(file, {{{kUser, kPassword}}, benchTables()}, protection);
    auto server = engine::sqlite::createServer();
    // The file is opened twice: the first opening only calls PrepareKeyStorage(false), the second
    // does all the writing after KeyStorageAccess(true).
    server->OpenDatabase(file.string(), kUser, kPassword, 0)->PrepareKeyStorage(false);
    auto database = server->OpenDatabase(file.string(), kUser, kPassword, 0);
    database->KeyStorageAccess(true);
    auto tables = database->Tables();
    // Default seed, as in writeSqliteSource, so both sources get the same records.
    CustomerGenerator generator;
    {
        auto customers = tables->Item("Kunden");
        auto fields = customers->Fields();
        for (std::int32_t id = 1; id <= records; ++id) {
            appendRecord(*customers, *fields, customerRecord(generator.next(id)));
        }
    }
    // Termine before Produkte, the order writeSqliteSource keeps; swapping either would give the
    // two sources different values.
    for (const char* name : {"Termine", "Produkte"}) {
        auto table = tables->Item(name);
        auto fields = table->Fields();
        for (std::int32_t id = 1; id <= kSmallTableRecords; ++id) {
            appendRecord(*table, *fields, smallRecord(name, id, generator));
        }
    }
    // Every index of every table is rebuilt once all records are in.
    for (std::int32_t t = 0; t < tables->Count(); ++t) {
        auto indexes = tables->ItemAt(t)->Indexes();
        for (std::int32_t i = 0; i < indexes->Count(); ++i) indexes->ItemAt(i)->Rebuild();
    }
}

void writeSqliteSource(const std::filesystem::path& file, std::int32_t records) {
    // A file left from an earlier run is removed first, since CREATE TABLE would fail on tables it
    // already holds.
    std::filesystem::remove(file);
    sqlite3* db = nullptr;
    check(sqlite3_open(file.string().c_str(), &db), db);
    // The same page size as our files, so that both sides read the same number of pages.
    exec(db, "PRAGMA page_size=16384; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; BEGIN");
    for (const auto& table : benchTables()) exec(db, plainCreateTableSql(table));
    CustomerGenerator generator;
    // 10 is Kunden's field count, one placeholder per value of customerRecord.
    insertRows(db, "Kunden", 10, records,
               [&](std::int32_t id) { return customerRecord(generator.next(id)); });
    for (const char* name : {"Termine", "Produkte"}) {
        insertRows(db, name, 3, kSmallTableRecords,
                   [&](std::int32_t id) { return smallRecord(name, id, generator); });
    }
    exec(db, "COMMIT");
    // Indexes come only after COMMIT, on full tables, each as its own statement.
    for (const auto& table : benchTables()) {
        for (const std::string& sql : plainCreateIndexSql(table)) exec(db, sql);
    }
    // Leaving WAL mode checkpoints the log into the main file, so the file holds every record on
    // its own when makeSource renames it.
    exec(db, "PRAGMA journal_mode=DELETE");
    sqlite3_close(db);
}

}  // namespace bench
