// Writes the fuzzer's seed files into the folder given as the only argument: small, valid
// database files with several tables, every field type, unique and plain indexes, empty
// tables, awkward names and a few records each, plain and encrypted, and the key header of an
// encrypted one alone. Every file lets the user ADMIN in with the password "fuzz" through a
// hash or a key derivation of the lowest cost, so that the fuzzer spends its time on the file
// and not on the password.

#include <sodium.h>
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Credentials.h"
#include "engine/Database.h"
#include "engine/Error.h"
#include "engine/Field.h"
#include "engine/Fields.h"
#include "engine/Table.h"
#include "engine/Tables.h"
#include "engine/sqlite/SqliteEngine.h"
#include "engine/sqlite/encryption/FileKeys.h"
#include "engine/sqlite/encryption/KeyHeaderFile.h"

namespace {

namespace fs = std::filesystem;
using engine::Variant;
using engine::sqlite::FieldType;
using engine::sqlite::IndexSpec;
using engine::sqlite::Protection;
using engine::sqlite::TableSpec;

using Row = std::vector<Variant>;

// The records of one table, found by its name, each row holding values in field order.
struct TableRows {
    std::string table;
    std::vector<Row> rows;
};

// One seed file, built by makeSeed. Its fields are listed in the order seeds() gives them
// positionally.
struct Seed {
    std::string file;
    std::vector<engine::sqlite::UserSpec> users;  // the first is ADMIN
    std::vector<TableSpec> tables;
    std::vector<TableRows> records;
    int pageSize = 512;           // 512 keeps the files small; the engine takes any size
    bool pendingIndexes = false;  // left as after PrepareKeyStorage(false)
    // An encrypted file keeps the pages the engine writes: its key header names their size.
    Protection protection = Protection::Plain;
};

// A libsodium password hash string at the minimum operations and memory limits. The buffer of
// crypto_pwhash_STRBYTES holds the terminated string that the return copies.
std::string cheapHash(const std::string& password) {
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_MIN,
                          crypto_pwhash_MEMLIMIT_MIN) != 0) {
        throw std::runtime_error("crypto_pwhash_str failed");
    }
    return hash;
}

// Runs sql with plain SQLite; ? parameters take the texts of bindings in order.
void rawSql(const std::string& path, const std::string& sql,
            const std::vector<std::string>& bindings = {}) {
    // Opens with SQLITE_OPEN_READWRITE only, so the file must already exist. The statement is
    // stepped once, and any result but SQLITE_DONE throws, a row included.
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, sqlite3_close);
    sqlite3_stmt* statement = nullptr;
    if (opened != SQLITE_OK ||
        sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        throw std::runtime_error(path + ": " + sqlite3_errmsg(db.get()));
    }
    // SQLite parameter indexes start at 1, so bindings[0] fills the first ?.
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        sqlite3_bind_text(statement, static_cast<int>(i) + 1, bindings[i].c_str(), -1,
                          SQLITE_TRANSIENT);
    }
    const int stepped = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (stepped != SQLITE_DONE) throw std::runtime_error(path + ": " + sqlite3_errmsg(db.get()));
}

// Rewrites the file with pages of pageSize bytes.
void shrinkPages(const std::string& path, int pageSize) {
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, sqlite3_close);
    // The new page size takes effect only through the VACUUM that follows, which rewrites the
    // whole file.
    const std::string sql = "PRAGMA page_size = " + std::to_string(pageSize) + "; VACUUM;";
    if (opened != SQLITE_OK ||
        sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw std::runtime_error(path + ": " + sqlite3_errmsg(db.get()));
    }
}

// Gives every user of the encrypted file at path a slot opened through a key derivation of the
// lowest cost.
void cheapenKeyHeader(const std::string& path, const std::vector<engine::sqlite::UserSpec>& users) {
    // The file is unlocked with the first user's password, so that user must be able to open it,
    // whichever user it is.
    const auto header = engine::sqlite::readKeyHeader(path);
    auto keys =
        engine::sqlite::unlockFile(*header, users.front().name, users.front().password, path);
    // The costs are lowered before the loop, so every slot that withPassword gives below is made
    // under them.
    keys->header.derivation.passes = crypto_pwhash_OPSLIMIT_MIN;
    keys->header.derivation.memoryBytes = crypto_pwhash_MEMLIMIT_MIN;
    for (const auto& user : users) {
        keys = engine::sqlite::withPassword(*keys,
                                            {user.name, user.password, cheapHash(user.password)});
    }
    // The header is written back once, after every user has been added.
    engine::sqlite::writeKeyHeader(path, *keys);
}

// The fuzzer mends a first key header copy whose checksum is all zeros (KeyHeaderCheck.h): an
// encrypted seed's copy gets such a checksum, so that mutations of its fields reach the login.
void unsumFirstCopy(const std::string& path) {
    namespace key_header = engine::sqlite::key_header;
    // The header is read for its slot count, which fixes the first copy's length; the checksum
    // fills that copy's last kChecksumBytes bytes.
    const auto header = engine::sqlite::readKeyHeader(path);
    // Opening with in and out and without trunc keeps the file, so only the zeroed bytes change.
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<long>(key_header::copyLength(header->slots.size()) -
                                 key_header::kChecksumBytes));
    const std::array<char, key_header::kChecksumBytes> zeros{};
    file.write(zeros.data(), zeros.size());
}

void appendRows(engine::Database& database, const TableRows& records) {
    auto table = database.Tables()->Item(Variant(records.table));
    auto fields = table->Fields();
    // All rows of a table are added in one transaction.
    engine::sqlite::inTransaction(database, [&] {
        for (const Row& row : records.rows) {
            table->AddNew(table->NewRecordBuffer(0));
            // Values are set by position, so a row fills only its first row.size() fields.
            for (std::size_t i = 0; i < row.size(); ++i) {
                fields->ItemAt(static_cast<std::int32_t>(i))->SetValue(row[i]);
            }
            table->Update(32);
        }
    });
}

// Steps run in a fixed order. The database is created, then its passwords are made cheap, through
// the key header for an encrypted file or through vdb_users for a plain one. Records are then
// added through the engine. Last, a plain file is vacuumed to its page size and an encrypted one
// has its checksum zeroed.
void makeSeed(const fs::path& folder, const Seed& seed) {
    const std::string path = (folder / seed.file).string();
    engine::sqlite::createDatabase(path, {seed.users, seed.tables}, seed.protection);
    if (seed.protection == Protection::Encrypted) {
        cheapenKeyHeader(path, seed.users);
    } else {
        for (const auto& user : seed.users) {
            rawSql(path, "UPDATE vdb_users SET password_hash = ? WHERE name = ?",
                   {cheapHash(user.password), user.name});
        }
    }
    {
        // The inner scope destroys the server and the database before the file is changed behind
        // them by raw SQLite or stream writes.
        auto server = engine::sqlite::createServer();
        auto database = server->OpenDatabase(path, vdbfuzz::kUser, vdbfuzz::kPassword, 0x30010);
        for (const TableRows& records : seed.records) appendRows(*database, records);
        if (seed.pendingIndexes) database->PrepareKeyStorage(false);
    }
    // An encrypted file keeps the engine's page size, since its key header names it, so pageSize
    // goes unused for it.
    if (seed.protection == Protection::Encrypted) {
        unsumFirstCopy(path);
    } else {
        shrinkPages(path, seed.pageSize);
    }
    std::cout << path << ": " << fs::file_size(path) << " Bytes\n";
}

const engine::sqlite::UserSpec kAdmin{vdbfuzz::kUser, vdbfuzz::kPassword};

TableSpec kunden() {
    return {"Kunden",
            "Kundenstamm",
            {{"ID", FieldType::Int32},
             {"Name", FieldType::Text, 40},
             {"Aktiv", FieldType::Bool},
             {"Stufe", FieldType::Int16}},
            {{"ID", "", {"ID"}, true}, {"NameIdx", "Nach Name", {"Name", "Stufe"}, false}}};
}

std::vector<Row> kundenRows() {
    // The rows cover edge values: the int32 minimum and maximum, the int16 minimum and maximum, a
    // null in each column but ID, and an empty name. Rows 1 and 6 repeat "Anna Müller" with 3,
    // which only the non-unique NameIdx allows. The minimum is written as -2147483647 - 1 because
    // 2147483648 does not fit an int literal.
    return {{std::int32_t{1}, "Anna Müller", true, std::int16_t{3}},
            {std::int32_t{2}, "Björn Öztürk", false, Variant()},
            {std::int32_t{3}, Variant(), true, std::int16_t{-32768}},
            {std::int32_t{-2147483647 - 1}, "Zoë", Variant(), std::int16_t{32767}},
            {std::int32_t{2147483647}, "", false, std::int16_t{0}},
            {std::int32_t{7}, "Anna Müller", true, std::int16_t{3}}};
}

TableSpec bestellungen() {
    return {"Bestellungen",
            "",
            {{"Nr", FieldType::Int32},
             {"KundeID", FieldType::Int32},
             {"Betrag", FieldType::Int32},
             {"Notiz", FieldType::Text, 200}},
            {{"Nr", "Bestellnummer", {"Nr"}, true}, {"Kunde", "", {"KundeID", "Nr"}, false}}};
}

std::vector<Row> bestellungenRows() {
    std::vector<Row> rows;
    for (std::int32_t i = 1; i <= 12; ++i) {
        // For i = 4 this gives KundeID 2, Betrag 5000 and a null Notiz, since 4 % 4 is 0. For i =
        // 1 it gives KundeID 2, Betrag 1250 and "Lieferung „Eilig“ #1". Notiz is null at 4, 8 and
        // 12.
        rows.push_back({i, std::int32_t{i % 3 + 1}, std::int32_t{i * 1250},
                        i % 4 ? Variant("Lieferung „Eilig“ #" + std::to_string(i)) : Variant()});
    }
    return rows;
}

TableSpec leer() {
    // No seed gives Leer records, so it stays an empty table in every file.
    return {"Leer", "", {{"Text", FieldType::Text, 10}}, {}};
}

TableSpec hostileNames() {
    // The names carry SQL fragments, quotes of several kinds, umlauts, an emoji, a tab and a
    // 120-character name. Field lengths range from 1 to 65535.
    return {"Größe & Maß; DROP TABLE vdb_users; --",
            "Übergrößen „Spezial“ 'x' \"y\"",
            {{"ÄÖÜ", FieldType::Text, 1},
             {"ß", FieldType::Int16},
             {"data_1", FieldType::Bool},
             {"f0", FieldType::Int32},
             {"\"); DELETE FROM vdb_tables; --", FieldType::Text, 65535},
             {std::string(120, 'N'), FieldType::Text, 3},
             {"Emoji 😀\tTab", FieldType::Text, 2}},
            {{"idx_1", "", {"f0", "data_1"}, true},
             {"Nach Größe", "Größe ↓", {"ß"}, false},
             {"Alles", "", {"ÄÖÜ", "ß", "data_1", "f0"}, false}}};
}

std::vector<Row> hostileRows() {
    // The third row is nulls and empty strings only, so the unique idx_1 sees a null in both f0
    // and data_1.
    return {{"Ä", std::int16_t{1}, true, std::int32_t{10}, "; --", "abc", "😀x"},
            {"ß", Variant(), false, std::int32_t{11}, std::string(300, 'z'), "ä", Variant()},
            {Variant(), std::int16_t{-1}, Variant(), Variant(), "", "", ""}};
}

TableSpec manyFields() {
    TableSpec table{"Viele Felder", "", {}, {}};
    const FieldType types[] = {FieldType::Text, FieldType::Int16, FieldType::Int32,
                               FieldType::Bool};
    // The types cycle Text, Int16, Int32, Bool: Feld0 is Text, Feld1 Int16, Feld2 Int32 and Feld23
    // Bool. Every field is given length 8.
    for (int i = 0; i < 24; ++i) {
        table.fields.push_back({"Feld" + std::to_string(i), types[i % 4], 8});
    }
    // The unique index Zwei holds, because Feld2 is r * 7 + 2 and so differs in each row.
    table.indexes = {{"Erstes", "", {"Feld0"}, false},
                     {"Zwei", "", {"Feld2", "Feld1"}, true},
                     {"Letztes", "", {"Feld23"}, false}};
    return table;
}

std::vector<Row> manyFieldRows() {
    std::vector<Row> rows;
    for (int r = 0; r < 3; ++r) {
        Row row;
        for (int i = 0; i < 24; ++i) {
            // For r = 1 and i = 5 this takes case 1, giving the int16 value -4. For r = 2 and i =
            // 2 it takes case 2, giving 16. Bools are true in rows 0 and 2.
            switch (i % 4) {
                case 0:
                    row.emplace_back(std::to_string(r * 100 + i));
                    break;
                case 1:
                    row.emplace_back(static_cast<std::int16_t>(r - i));
                    break;
                case 2:
                    row.emplace_back(std::int32_t{r * 7 + i});
                    break;
                default:
                    row.emplace_back(r % 2 == 0);
                    break;
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

TableSpec numbers() {
    return {"Zahlen",
            "",
            {{"N", FieldType::Int32},
             {"K", FieldType::Int16},
             {"Gerade", FieldType::Bool},
             {"T", FieldType::Text, 5}},
            {{"N", "", {"N"}, true}, {"Rest", "", {"K", "Gerade"}, false}}};
}

std::vector<Row> numberRows() {
    std::vector<Row> rows;
    // Counting down from 300 adds the keys in descending order. For n = 10 the row is K 3, Gerade
    // true and a null T, since 10 % 5 is 0.
    for (std::int32_t n = 300; n > 0; --n) {
        rows.push_back({n, static_cast<std::int16_t>(n % 7), n % 2 == 0,
                        n % 5 ? Variant(std::to_string(n)) : Variant()});
    }
    return rows;
}

std::vector<Seed> seeds() {
    const engine::sqlite::UserSpec guest{"Gast", "gast"};
    // Fields are given by position in Seed's order. The encrypted seeds' pageSize 0 is never used.
    return {
        {"kunden.vdb",
         {kAdmin},
         {kunden(), bestellungen(), leer()},
         {{"Kunden", kundenRows()}, {"Bestellungen", bestellungenRows()}}},
        {"namen.vdb",
         {kAdmin, guest},
         {hostileNames(), leer()},
         {{"Größe & Maß; DROP TABLE vdb_users; --", hostileRows()}}},
        {"felder.vdb", {kAdmin}, {manyFields()}, {{"Viele Felder", manyFieldRows()}}},
        {"zahlen.vdb", {kAdmin}, {numbers()}, {{"Zahlen", numberRows()}}, 1024},
        {"ausgesetzt.vdb",
         {guest, kAdmin},
         {kunden(), leer()},
         {{"Kunden", kundenRows()}},
         512,
         true},
        {"leer.vdb", {kAdmin}, {}, {}},
        {"standard.vdb", {kAdmin}, {leer(), kunden()}, {{"Kunden", kundenRows()}}, 4096},
        {"verschluesselt.vdb",
         {guest, kAdmin},
         {kunden()},
         {{"Kunden", kundenRows()}},
         0,
         false,
         Protection::Encrypted},
        {"verschluesselt-leer.vdb", {kAdmin}, {}, {}, 0, false, Protection::Encrypted},
    };
}

// The first key header copy of the encrypted seed source alone, up to its zeros: a small input
// for the header's parser and the login.
void writeFirstCopyAlone(const fs::path& source, const fs::path& file) {
    // The copy's length follows from the slot count. The string starts zero-filled, so any bytes a
    // short read leaves stay zero.
    const auto header = engine::sqlite::readKeyHeader(source.string());
    std::string bytes(engine::sqlite::key_header::copyLength(header->slots.size()), '\0');
    std::ifstream(source, std::ios::binary).read(bytes.data(), static_cast<long>(bytes.size()));
    std::ofstream(file, std::ios::binary) << bytes;
    std::cout << file.string() << ": " << bytes.size() << " Bytes\n";
}

}  // namespace

int main(int argc, char** argv) {
    // Exit code 2 is for wrong usage and 1 for a failed build.
    if (argc != 2) {
        std::cerr << "Aufruf: fuzz_seed_maker <Ordner>\n";
        return 2;
    }
    const fs::path folder = argv[1];
    try {
        fs::create_directories(folder);
        // sodium_init must run before the first crypto_pwhash_str in cheapHash.
        if (sodium_init() < 0) throw std::runtime_error("sodium_init failed");
        for (const Seed& seed : seeds()) makeSeed(folder, seed);
        // This must follow the loop, which has already zeroed this file's first checksum.
        writeFirstCopyAlone(folder / "verschluesselt.vdb",
                            folder / "verschluesselt-nur-schluessel.vdb");
    } catch (const engine::Error& error) {
        std::cerr << "Fehler 0x" << std::hex << error.code() << ": " << error.description() << '\n';
        return 1;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
