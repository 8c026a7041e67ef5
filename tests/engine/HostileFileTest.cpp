/*
 * Builds damaged or foreign files from a table of cases and checks that opening and then reading
 * each one fails with one expected engine error code, under both flag sets. Each case's make
 * writes its file at a fresh temporary path. The one case flagged changesPages expects the code
 * testsupport::changedPagesError() gives; all others expect NotADatabase. Every record is read,
 * not just the file opened, so damage that only shows in the data is reached too.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>

#include "EngineTestFiles.h"
#include "FileBytes.h"
#include "RawSqlite.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "engine/Error.h"
#include "engine/ErrorCodes.h"
#include "engine/Field.h"
#include "engine/Fields.h"
#include "engine/Table.h"
#include "engine/Tables.h"

namespace {

namespace codes = engine::codes;

void writeBytes(const std::string& path, const std::string& bytes) {
    // The temporary stream is flushed and closed at the end of the statement, so the bytes are on
    // disk before the case returns; trunc drops any earlier contents.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A valid database with records, to be damaged by a case.
void validFile(const std::string& path) {
    testsupport::createVdb(path, enginetest::standardTables());
    std::vector<testsupport::Row> rows;
    // Fifty rows whose names cycle through 26 letters; row 27, for example, gets eighteen 'b's, as
    // row 1 does.
    for (std::int32_t i = 0; i < 50; ++i) {
        rows.push_back(
            {i, std::string(18, static_cast<char>('a' + i % 26)), true, std::int16_t{1}});
    }
    testsupport::appendRows(path, "Kunden", rows);
}

// Opens the file and reads every record of every table, as the copy does with a source.
void openAndReadAll(const std::string& path, std::int32_t flags) {
    enginetest::readAll(*enginetest::openDb(path, flags));
}

struct HostileCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    bool changesPages = false;  // bytes of a valid file's pages changed behind the engine's back
};

std::string randomBytes(std::size_t count) {
    // The fixed seed gives the same bytes on every run, so a failing case can be repeated exactly.
    std::mt19937 generator(42);
    std::string bytes(count, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator());
    return bytes;
}

const HostileCase kCases[] = {
    {"Empty", [](const std::string& path) { writeBytes(path, ""); }},
    {"PngHeader",
     [](const std::string& path) { writeBytes(path, "\x89PNG\r\n\x1a\n" + randomBytes(200)); }},
    {"RandomBytes", [](const std::string& path) { writeBytes(path, randomBytes(8192)); }},
    {"Truncated",
     [](const std::string& path) {
         validFile(path);
         writeBytes(path, testsupport::fileBytes(path).substr(0, 1500));
     }},
    {"CorruptedPages",
     [](const std::string& path) {
         validFile(path);
         std::string bytes = testsupport::fileBytes(path);
         // The first 4096 bytes stay untouched; every seventh byte after them becomes 0xFF, e.g.
         // offsets 4096, 4103, 4110.
         for (std::size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = '\xff';
         writeBytes(path, bytes);
     },
     true},
    {"ForeignSqlite",
     [](const std::string& path) {
         testsupport::execSql(path, "CREATE TABLE kunden(id INTEGER, name TEXT)");
     }},
    {"ForeignSqliteWithOurIds",
     [](const std::string& path) {
         // A plain SQLite file that carries an application_id, a user_version and a vdb_tables
         // table, but nothing else of a valid file.
         testsupport::execSql(path,
                              "PRAGMA application_id = 1447313969; PRAGMA user_version = 1; "
                              "CREATE TABLE vdb_tables(x)");
     }},
    {"CatalogPointsAtMissingDataTable",
     [](const std::string& path) {
         validFile(path);
         testsupport::execSql(path, "DROP TABLE data_1");
     }},
    {"FieldOfUnknownType",
     [](const std::string& path) {
         validFile(path);
         testsupport::execSql(path, "UPDATE vdb_fields SET type = 'float' WHERE position = 1");
     }},
    {"FieldWithoutTable",
     [](const std::string& path) {
         validFile(path);
         testsupport::execSql(path, "INSERT INTO vdb_fields VALUES (99, 0, 'Waise', 'text', 10)");
     }},
    {"DataColumnMissing",
     [](const std::string& path) {
         validFile(path);
         testsupport::execSql(path, "ALTER TABLE data_1 DROP COLUMN f3");
     }},
    {"TriggerAdded",
     [](const std::string& path) {
         validFile(path);
         // The file's schema is otherwise intact; only the added trigger differs from a valid
         // file.
         testsupport::execSql(
             path, "CREATE TRIGGER t AFTER INSERT ON data_1 BEGIN DELETE FROM data_2; END");
     }},
    {"OutOfRangeValueInSmallIntegerField",
     [](const std::string& path) {
         validFile(path);
         // 70000 is above 32767, the largest int16, so a small integer field cannot hold it.
         testsupport::execSql(path, "UPDATE data_1 SET f3 = 70000 WHERE f0 = 7");
     }},
};

class HostileFileTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileFileTest, IsNotADatabaseOrChangedForReadingAndWriting) {
    testsupport::TempDir dir;
    const std::string path = dir.file("feind.vdb");
    GetParam().make(path);
    // Taken once per case; both flag sets below must give this same code.
    const std::int32_t expected =
        GetParam().changesPages ? testsupport::changedPagesError() : codes::NotADatabase;
    // The streamed flags value names which of the two opens gave a different code.
    for (std::int32_t flags : {0x30030, 0x30010}) {
        EXPECT_EQ(enginetest::codeOf([&] { openAndReadAll(path, flags); }), expected)
            << "flags " << flags;
    }
}

// Names each instance after its case, e.g. .../Empty; GoogleTest needs these names unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, HostileFileTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
