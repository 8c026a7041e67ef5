/*
 * Tests the vdb create and demo commands as a user runs them. A JSON schema becomes a new
 * database, and the test compares, line for line, what info then prints about it. An existing
 * file, a schema that cannot be read, an unknown field type and a schema the engine rejects each
 * give exit 1, and only the existing file is left as it was. A last test shows that both commands
 * make encrypted files with one user slot unless --unencrypted is given, and that either kind
 * opens with its password.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "FileBytes.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "VdbRun.h"
#include "engine/sqlite/SqliteEngine.h"

namespace {

using testing::HasSubstr;
using vdbtest::runVdb;

class CreateCommand : public testing::Test {
protected:
    testsupport::TempDir m_dir;
    // These paths call m_dir.file, so they must stay declared after m_dir, which is constructed
    // first.
    std::string m_vdb = m_dir.file("neu.vdb");
    std::string m_schema = m_dir.file("schema.json");
};

TEST_F(CreateCommand, MakesTheDatabaseThatInfoThenShows) {
    vdbtest::writeFile(m_schema, vdbtest::kKundenSchema);
    const auto created = runVdb({"create", m_vdb, "--schema", m_schema});
    ASSERT_EQ(created.code, 0) << created.err;
    EXPECT_THAT(created.out, HasSubstr("1 Tabelle(n), 1 Benutzer"));

    const auto info = runVdb({"info", m_vdb, "-p", "geheim"});
    ASSERT_EQ(info.code, 0) << info.err;
    // The whole info text is compared exactly. Only the encryption line depends on whether
    // testsupport::encryptedFiles() reports encrypted files.
    EXPECT_EQ(info.out, "Datenbank „" + m_vdb +
                            "“\n"
                            "Verschlüsselt: " +
                            (testsupport::encryptedFiles()
                                 ? "ja, 1 Benutzer kann die Datei öffnen\n"
                                 : "nein, jedes SQLite-Werkzeug liest die Datensätze ohne "
                                   "Anmeldung\n") +
                            "Benutzer: ADMIN\n"
                            "Tabelle Kunden „Kundenstamm“, 0 Datensätze\n"
                            "  Felder:\n"
                            "    ID: int32\n"
                            "    Name: text(20)\n"
                            "    Aktiv: bool\n"
                            "    Stufe: int16\n"
                            "  Indizes:\n"
                            "    ID „ID“: ID (eindeutig)\n");
}

TEST_F(CreateCommand, RefusesAnExistingFileAndLeavesItAlone) {
    vdbtest::writeFile(m_schema, vdbtest::kKundenSchema);
    vdbtest::writeFile(m_vdb, "schon da");
    const auto result = runVdb({"create", m_vdb, "--schema", m_schema});
    // Exit 1 with an engine error code; the file's content "schon da" must stay untouched.
    EXPECT_EQ(result.code, 1);
    EXPECT_THAT(result.err, HasSubstr("Fehler 0x80041005: "));
    EXPECT_EQ(testsupport::fileBytes(m_vdb), "schon da");
}

TEST_F(CreateCommand, BadSchemaNamesTheFaultAndWritesNoFile) {
    vdbtest::writeFile(m_schema, R"({"users": [{"name": "ADMIN"}],
        "tables": [{"name": "T", "fields": [{"name": "A", "type": "zahl"}]}]})");
    const auto result = runVdb({"create", m_vdb, "--schema", m_schema});
    EXPECT_EQ(result.code, 1);
    // The fault is named by its JSON path, tables[0].fields[0].type, and no file is left behind.
    EXPECT_THAT(result.err, HasSubstr("tables[0].fields[0].type: unbekannter Feldtyp „zahl“"));
    EXPECT_FALSE(std::filesystem::exists(m_vdb));
}

TEST_F(CreateCommand, MissingSchemaFileIsReported) {
    // m_schema is never written, so the schema file is missing.
    const auto result = runVdb({"create", m_vdb, "--schema", m_schema});
    EXPECT_EQ(result.code, 1);
    EXPECT_THAT(result.err, HasSubstr("ist nicht lesbar"));
    EXPECT_FALSE(std::filesystem::exists(m_vdb));
}

// Two fields named A pass the type check, so the refusal comes from the engine, with its error
// code, and no file remains.
TEST_F(CreateCommand, SchemaTheEngineRefusesGivesItsCode) {
    vdbtest::writeFile(m_schema, R"({"users": [{"name": "ADMIN"}],
        "tables": [{"name": "T", "fields": [{"name": "A", "type": "text"},
                                            {"name": "A", "type": "int16"}]}]})");
    const auto result = runVdb({"create", m_vdb, "--schema", m_schema});
    EXPECT_EQ(result.code, 1);
    EXPECT_THAT(result.err, HasSubstr("Fehler 0x80041050: "));
    EXPECT_FALSE(std::filesystem::exists(m_vdb));
}

// create and demo make encrypted files, each with a slot for its one user, unless told
// --unencrypted; either kind opens with its login.
TEST(NewFileCommands, MakeEncryptedFilesUnlessToldUnencrypted) {
    testsupport::TempDir dir;
    const std::string schema = dir.file("schema.json");
    vdbtest::writeFile(schema, vdbtest::kKundenSchema);
    for (const bool unencrypted : {false, true}) {
        // The kind prefix keeps the four files apart across both passes.
        const std::string kind = unencrypted ? "klar" : "verschlüsselt";
        const std::pair<std::vector<std::string>, const char*> commands[] = {
            {{"create", dir.file(kind + "-neu.vdb"), "--schema", schema}, "geheim"},
            {{"demo", dir.file(kind + "-demo.vdb"), "--records", "3"}, "demo"}};
        // The structured binding copies each pair, so the push_back changes only this copy, never
        // the commands array.
        for (auto [arguments, password] : commands) {
            const std::string file = arguments[1];
            if (unencrypted) arguments.push_back("--unencrypted");
            ASSERT_EQ(vdbtest::runVdbAsGiven(arguments).code, 0) << file;
            const engine::sqlite::Encryption encryption = engine::sqlite::encryptionOf(file);
            EXPECT_EQ(encryption.encrypted, !unencrypted) << file;
            // An encrypted file reports one user slot, and an unencrypted one reports none.
            EXPECT_EQ(encryption.users, unencrypted ? 0 : 1) << file;
            // Each file must open with its own password: "geheim" for create, "demo" for demo.
            EXPECT_EQ(vdbtest::runVdbAsGiven({"info", file, "-p", password}).code, 0) << file;
        }
    }
}

}  // namespace
