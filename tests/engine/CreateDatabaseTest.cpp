/*
 * Tests creating vdb files, both by copying an open database's structure with CreateDatabase and
 * by building one from a Schema with createDatabase. The fixture writes a source with two users,
 * the standard tables and one Kunden record. Each test opens that source and asks for a target. It
 * then checks the returned object, or the error code caught by codeOf. It also checks the file
 * system, because a refused or failed create must leave no target file and no stray entry.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "EngineTestFiles.h"
#include "FileBytes.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "engine/Error.h"
#include "engine/ErrorCodes.h"
#include "engine/Table.h"
#include "engine/Tables.h"

namespace {

namespace codes = engine::codes;
namespace fs = std::filesystem;
using engine::Variant;
using engine::sqlite::FieldType;
using engine::sqlite::Schema;
using enginetest::codeOf;

// Two field specs match on name and type; size is compared only for Text fields, so non-text
// fields of the same name and type match whatever size each carries.
bool sameField(const engine::sqlite::FieldSpec& a, const engine::sqlite::FieldSpec& b) {
    return a.name == b.name && a.type == b.type && (a.type != FieldType::Text || a.size == b.size);
}

bool sameIndex(const engine::sqlite::IndexSpec& a, const engine::sqlite::IndexSpec& b) {
    return a.name == b.name && a.displayName == b.displayName && a.fields == b.fields &&
           a.unique == b.unique;
}

// Compares table lists in order, member by member; std::equal over both ranges also fails when
// field or index counts differ, so one extra index makes two tables unequal.
bool sameTables(const std::vector<engine::sqlite::TableSpec>& a,
                const std::vector<engine::sqlite::TableSpec>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].displayName != b[i].displayName ||
            !std::equal(a[i].fields.begin(), a[i].fields.end(), b[i].fields.begin(),
                        b[i].fields.end(), sameField) ||
            !std::equal(a[i].indexes.begin(), a[i].indexes.end(), b[i].indexes.begin(),
                        b[i].indexes.end(), sameIndex)) {
            return false;
        }
    }
    return true;
}

// Counts the folder's direct entries without recursing, so a test can prove a failed create left
// nothing beside the source.
std::size_t entriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class CreateDatabaseTest : public ::testing::Test {
protected:
    // A second user, Gast with password offen, and one Kunden record let the copy test show that
    // users are carried over and records are not.
    void SetUp() override {
        Schema schema;
        schema.users = {{testsupport::kUser, testsupport::kPassword}, {"Gast", "offen"}};
        schema.tables = enginetest::standardTables();
        engine::sqlite::createDatabase(m_source, schema, testsupport::fileProtection());
        testsupport::appendRows(m_source, "Kunden", {{std::int32_t{1}, "Anna", true, Variant()}});
    }

    testsupport::TempDir m_dir;
    std::string m_source = m_dir.file("quelle.vdb");
};

TEST_F(CreateDatabaseTest, CopiesTablesIndexesAndUsersWithoutRecordsFromReadOnlySource) {
    // The source bytes are taken before the open, so the last check proves CreateDatabase wrote
    // nothing to the source.
    const std::string before = testsupport::fileBytes(m_source);
    const std::string target = m_dir.file("ziel.vdb");
    {
        // The inner block destroys both database objects before the target is opened again through
        // a fresh server and the source bytes are compared.
        auto source = enginetest::openDb(m_source, 0x30030);
        EXPECT_NE(
            source->CreateDatabase(target, std::int32_t{1}, std::int32_t{0}, Variant::missing()),
            nullptr);
        auto created = enginetest::openDb(target);
        EXPECT_TRUE(
            sameTables(engine::sqlite::readSchema(*created).tables, enginetest::standardTables()));
        // The source holds one Kunden record; zero here shows only the structure is copied.
        EXPECT_EQ(created->Tables()->Item(Variant("Kunden"))->RecordCount(), 0);
        const Schema copied = engine::sqlite::readSchema(*created);
        ASSERT_EQ(copied.users.size(), 2u);
        EXPECT_EQ(copied.users[1].name, "Gast");
        // The empty password from readSchema does not mean it was dropped: the OpenDatabase below,
        // with the name in lower case and the password offen, must succeed.
        EXPECT_TRUE(copied.users[1].password.empty());
    }
    EXPECT_NE(engine::sqlite::createServer()->OpenDatabase(target, "gast", "offen", 0x30010),
              nullptr);
    EXPECT_EQ(testsupport::fileBytes(m_source), before);
}

TEST_F(CreateDatabaseTest, RefusesAnExistingFileAndLeavesItAlone) {
    const std::string existing = m_dir.file("da.vdb");
    { std::ofstream(existing) << "nicht anfassen"; }
    auto source = enginetest::openDb(m_source, 0x30030);
    EXPECT_EQ(codeOf([&] {
                  source->CreateDatabase(existing, std::int32_t{1}, std::int32_t{0},
                                         Variant::missing());
              }),
              codes::FileExists);
    EXPECT_EQ(testsupport::fileBytes(existing), "nicht anfassen");
    // Naming the open source itself as the target is refused the same way.
    EXPECT_EQ(codeOf([&] {
                  source->CreateDatabase(m_source, std::int32_t{1}, std::int32_t{0},
                                         Variant::missing());
              }),
              codes::FileExists);
    // Two entries, quelle.vdb and da.vdb, show that neither refusal left a temporary file behind.
    EXPECT_EQ(entriesIn(m_dir.path()), 2u);
}

TEST_F(CreateDatabaseTest, MissingFolderIsCannotCreateAndLeavesNothing) {
    auto source = enginetest::openDb(m_source, 0x30030);
    // The subfolder fehlt does not exist, and CreateDatabase must not create it; only the source
    // may remain afterwards.
    const std::string target = m_dir.file("fehlt/ziel.vdb");
    EXPECT_EQ(codeOf([&] {
                  source->CreateDatabase(target, std::int32_t{1}, std::int32_t{0},
                                         Variant::missing());
              }),
              codes::CannotCreate);
    EXPECT_FALSE(fs::exists(m_dir.file("fehlt")));
    EXPECT_EQ(entriesIn(m_dir.path()), 1u);
}

TEST_F(CreateDatabaseTest, UnwritableFolderLeavesNoHalfWrittenFile) {
    const fs::path locked = m_dir.path() / "gesperrt";
    fs::create_directory(locked);
    // Read and execute without write: the folder can be listed but no file can be created in it.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
#ifdef _WIN32
    GTEST_SKIP() << "permission bits do not lock a folder on Windows";
#else
    // Root bypasses permission bits, so the create would succeed and the test would prove nothing.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root: folder permissions are not enforced";
    }
#endif
    auto source = enginetest::openDb(m_source, 0x30030);
    EXPECT_EQ(codeOf([&] {
                  source->CreateDatabase((locked / "ziel.vdb").string(), std::int32_t{1},
                                         std::int32_t{0}, Variant::missing());
              }),
              codes::CannotCreate);
    // Not even a partly written file may appear in the locked folder.
    EXPECT_EQ(entriesIn(locked), 0u);
    // Write permission is given back so the temporary folder can be removed.
    fs::permissions(locked, fs::perms::owner_all);
}

TEST_F(CreateDatabaseTest, RefusesAVersionOtherThanOne) {
    auto source = enginetest::openDb(m_source, 0x30030);
    // Only version 1 is accepted; 2 is refused before any target file exists.
    EXPECT_EQ(codeOf([&] {
                  source->CreateDatabase(m_dir.file("v2.vdb"), std::int32_t{2}, std::int32_t{0},
                                         Variant::missing());
              }),
              codes::InvalidArgument);
    EXPECT_FALSE(fs::exists(m_dir.file("v2.vdb")));
}

TEST(CreateDatabaseSchemaTest, RefusesBadSchemasWithInvalidArgument) {
    using TableDescription = engine::sqlite::TableSpec;
    const engine::sqlite::FieldSpec text{"Name", FieldType::Text, 10};
    // Each case breaks one schema rule. The pairs that differ only in letter case (Kunden/KUNDEN,
    // Name/name, X/x) show that names clash regardless of case. A Text size of 10 is valid, while
    // 0 and 70000 are refused.
    const std::vector<std::pair<const char*, std::vector<TableDescription>>> cases = {
        {"same table name", {{"Kunden", "", {text}, {}}, {"KUNDEN", "", {text}, {}}}},
        {"same field name", {{"Kunden", "", {text, {"name", FieldType::Int16, 0}}, {}}}},
        {"same index name",
         {{"Kunden", "", {text}, {{"X", "", {"Name"}, false}, {"x", "", {"Name"}, true}}}}},
        {"index on unknown field", {{"Kunden", "", {text}, {{"X", "", {"Ort"}, false}}}}},
        {"index without fields", {{"Kunden", "", {text}, {{"X", "", {}, false}}}}},
        {"text size zero", {{"Kunden", "", {{"Name", FieldType::Text, 0}}, {}}}},
        {"text size too big", {{"Kunden", "", {{"Name", FieldType::Text, 70000}}, {}}}},
        {"unknown type", {{"Kunden", "", {{"Name", static_cast<FieldType>(9), 5}}, {}}}},
        {"empty table name", {{"", "", {text}, {}}}},
        {"table without fields", {{"Kunden", "", {}, {}}}},
    };
    testsupport::TempDir dir;
    for (const auto& [name, tables] : cases) {
        // One path serves every case, which works only because each refusal leaves no file, as the
        // check below demands.
        const std::string path = dir.file("schema.vdb");
        EXPECT_EQ(codeOf([&] { testsupport::createVdb(path, tables); }), codes::InvalidArgument)
            << name;
        EXPECT_FALSE(fs::exists(path)) << name;
    }
    // An empty Schema, with no tables and no users, is refused as well, and the folder must still
    // be empty afterwards.
    EXPECT_EQ(codeOf([&] {
                  engine::sqlite::createDatabase(dir.file("leer.vdb"), Schema{},
                                                 testsupport::fileProtection());
              }),
              codes::InvalidArgument);
    EXPECT_EQ(entriesIn(dir.path()), 0u);
}

TEST(CreateDatabaseSchemaTest, HostileNamesAndValuesRoundTrip) {
    // Names carry quotes, semicolons, brackets, backticks and comment markers; they and the stored
    // value must come back unchanged.
    const std::string table = "a\"; DROP TABLE x; --";
    const std::string field = "f'); DELETE FROM vdb_tables; --";
    const std::string index = "]`[\"idx";
    const std::vector<engine::sqlite::TableSpec> tables = {
        {table, "", {{field, FieldType::Text, 50}}, {{index, "", {field}, true}}}};
    testsupport::TempDir dir;
    const std::string path = dir.file("feindlich.vdb");
    testsupport::createVdb(path, tables);
    const testsupport::Row row = {Variant("'); DROP TABLE data_1; --")};
    testsupport::appendRows(path, table, {row});
    // The row read back must equal the one written, character for character.
    EXPECT_EQ(testsupport::readRows(path, table), std::vector<testsupport::Row>{row});
    auto database = enginetest::openDb(path);
    // The schema read back must match the specs exactly, including the unique index on the oddly
    // named field.
    EXPECT_TRUE(sameTables(engine::sqlite::readSchema(*database).tables, tables));
}

}  // namespace
