/*
 * Tests the encrypt, decrypt and passwd commands in-process. Each test builds a database with
 * createDatabase in the protection it needs, then runs the tool through runVdb. Where a command
 * asks questions, it runs through runVdbAt with a ScriptedTerminal, whose answers are consumed in
 * the order the tool asks. Each test then checks the output, which logins still open the file, and
 * the raw bytes. passwordsFile makes password files owner-only, and the tests that pass one skip
 * when the temporary directory cannot keep such files.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "RawSqlite.h"
#include "SampleFiles.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "TestPlatform.h"
#include "VdbRun.h"
#include "engine/sqlite/SqliteEngine.h"
#include "vdb/PrivateFile.h"

// vdb encrypt, decrypt and passwd: who can open the file afterwards, what each says, and that
// a refusal leaves the file byte for byte as it was.
namespace {

using engine::sqlite::Protection;
using testing::HasSubstr;
using testing::Not;
using vdbtest::runVdb;
using vdbtest::runVdbAt;
using vdbtest::ScriptedTerminal;

const std::string kMeierPassword = "m-eins";
const std::string kMuellerPassword = "m-zwei";
const std::string kGastPassword = "g-drei";
const std::string kNewPassword = "Neu-7x";

class ProtectionCommands : public testing::Test {
protected:
    // A file with Kunden (3 records) and the users ADMIN, MEIER, Müller and GAST.
    void makeFile(Protection protection) {
        engine::sqlite::Schema schema;
        schema.users = {{testsupport::kUser, testsupport::kPassword, {}},
                        {"MEIER", kMeierPassword, {}},
                        {"Müller", kMuellerPassword, {}},
                        {"GAST", kGastPassword, {}}};
        schema.tables = {testsupport::kundenTable()};
        engine::sqlite::createDatabase(m_vdb, schema, protection);
        testsupport::appendRows(m_vdb, "Kunden", testsupport::kundenRows(3));
    }

    // A file of one user's password per line, readable by its owner only.
    std::string passwordsFile(const std::string& lines) {
        // The counter gives each file of a test its own name (kennwoerter-1, kennwoerter-2 and so
        // on), so a later file never overwrites an earlier one.
        const std::string path = m_dir.file("kennwoerter-" + std::to_string(++m_files));
        vdbtest::writeFile(path, lines);
        vdbtest::makeOwnerOnly(path);
        return path;
    }

    // The exit code of `vdb info` with this login.
    int infoAs(const std::string& user, const std::string& password) {
        // Only the exit code is kept: 0 when this login opens the file, 1 when it does not.
        return runVdb({"info", m_vdb, "-u", user, "-p", password}).code;
    }

    // Logs in as the default user ADMIN with geheim. The CSV text is used to compare the records
    // before and after a change.
    std::string kunden() { return runVdb({"dump", m_vdb, "Kunden", "-p", "geheim"}).out; }

    // Neither output holds any of the passwords.
    static void expectNoPassword(const vdbtest::RunResult& run) {
        for (const std::string& password :
             {kMeierPassword, kMuellerPassword, kGastPassword, kNewPassword}) {
            // Both streams are searched together, and the new password is included, so no password
            // may appear in either stream.
            EXPECT_THAT(run.out + run.err, Not(HasSubstr(password)));
        }
    }

    testsupport::TempDir m_dir;
    std::string m_vdb = m_dir.file("kunden.vdb");
    int m_files = 0;
};

// MEIER's password from the file, Müller's typed, GAST left out.
TEST_F(ProtectionCommands, EncryptKeepsEveryUserGivenAndLeavesOutOnlyThoseNamed) {
    if (!vdbtest::keepsOwnerOnlyFiles(m_dir)) GTEST_SKIP() << vdbtest::kNoOwnerOnlyFiles;
    makeFile(Protection::Plain);
    const std::string records = kunden();
    // Only Müller's password is scripted, because MEIER's comes from the file and GAST is left
    // out; any further prompt would get an empty answer.
    ScriptedTerminal terminal{{kMuellerPassword}, {}};
    // The file names the user in lower case and ends in CR LF plus a blank line. The output shows
    // MEIER, so the name is matched regardless of case, and the line ends and the blank line are
    // accepted.
    const auto encrypted =
        runVdbAt(terminal, {"encrypt", m_vdb, "-p", "geheim", "--passwords-file",
                            passwordsFile("meier\t" + kMeierPassword + "\r\n\r\n"),
                            "--without-user", "gast"});
    ASSERT_EQ(encrypted.code, 0) << encrypted.err;
    EXPECT_EQ(terminal.prompts, std::vector<std::string>{"Kennwort für Müller: "});
    EXPECT_EQ(encrypted.out, "Die Datei „" + m_vdb +
                                 "“ ist verschlüsselt.\n"
                                 "Öffnen können sie, jeder mit seinem bisherigen Kennwort: "
                                 "„ADMIN“, „MEIER“, „Müller“\n"
                                 "Keinen Zugang mehr haben (--without-user): „GAST“\n");
    expectNoPassword(encrypted);
    EXPECT_THAT(runVdb({"info", m_vdb, "-p", "geheim"}).out,
                HasSubstr("\nVerschlüsselt: ja, 3 Benutzer können die Datei öffnen\n"
                          "Benutzer: ADMIN, MEIER, Müller\n"));
    EXPECT_EQ(kunden(), records);
    EXPECT_EQ(infoAs("Müller", kMuellerPassword), 0);
    EXPECT_EQ(infoAs("GAST", kGastPassword), 1);
    // Kunden records hold texts such as Kunde 2; once the file is encrypted, they no longer appear
    // in its raw bytes.
    EXPECT_THAT(testsupport::fileBytes(m_vdb), Not(HasSubstr("Kunde 2")));
}

// Nothing is changed: no password for a user nobody left out, a wrong password (named by its
// user), a name the file does not know, an already encrypted file.
TEST_F(ProtectionCommands, EncryptRefusesBeforeChangingAnything) {
    if (!vdbtest::keepsOwnerOnlyFiles(m_dir)) GTEST_SKIP() << vdbtest::kNoOwnerOnlyFiles;
    makeFile(Protection::Plain);
    const std::string before = testsupport::fileBytes(m_vdb);

    // No user is left out and no password is given, so all three users besides the login are
    // named, and the run is a usage error with exit 2.
    const auto unasked = runVdb({"encrypt", m_vdb, "-p", "geheim"});
    EXPECT_EQ(unasked.code, 2);
    EXPECT_THAT(unasked.err, HasSubstr("kein Kennwort angegeben: „MEIER“, „Müller“, „GAST“."));

    // MEIER is given Müller's password while Müller and GAST are left out. The wrong password is
    // an error with exit 1, and the message names MEIER only.
    const auto wrong =
        runVdb({"encrypt", m_vdb, "-p", "geheim", "--without-user", "Müller", "--without-user",
                "GAST", "--passwords-file", passwordsFile("MEIER\tm-zwei\n")});
    EXPECT_EQ(wrong.code, 1);
    EXPECT_EQ(wrong.err,
              "vdb: Fehler 0x80041003: Das Kennwort für den Benutzer „MEIER“ ist falsch.\n");
    expectNoPassword(wrong);

    // Only the unknown name SCHULZ is reported, although MEIER and Müller are excluded too.
    const auto unknown = runVdb({"encrypt", m_vdb, "-p", "geheim", "--without-user", "MEIER",
                                 "--without-user", "SCHULZ", "--without-user", "Müller"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_EQ(unknown.err, "vdb: Die Datei kennt keinen Benutzer „SCHULZ“.\n");

    // A space instead of a tab makes the password file invalid. This is an input-file error with
    // exit 1, and the message names the line.
    const auto malformed =
        runVdb({"encrypt", m_vdb, "-p", "geheim", "--passwords-file", passwordsFile("MEIER m1\n")});
    EXPECT_EQ(malformed.code, 1);
    EXPECT_THAT(malformed.err, HasSubstr(", Zeile 1: erwartet ist BENUTZER, ein Tabulator"));
    // After all four refusals the file is still byte for byte as before.
    EXPECT_EQ(testsupport::fileBytes(m_vdb), before);
    std::filesystem::remove(m_vdb);

    // A fresh encrypted file at the same path, for the last case.
    makeFile(Protection::Encrypted);
    const auto again = runVdb({"encrypt", m_vdb, "-p", "geheim"});
    EXPECT_EQ(again.code, 1);
    EXPECT_EQ(again.err, "vdb: Die Datei „" + m_vdb + "“ ist bereits verschlüsselt.\n");
}

TEST_F(ProtectionCommands, DecryptOnlyWhenConfirmedAndEveryoneKeepsTheirPassword) {
    makeFile(Protection::Encrypted);
    const std::string before = testsupport::fileBytes(m_vdb);

    // Without a terminal, decrypt refuses with exit 2 and points to --yes. Answering n at the
    // prompt ends with 4.
    const auto unconfirmed = runVdb({"decrypt", m_vdb, "-p", "geheim"});
    EXPECT_EQ(unconfirmed.code, 2);
    EXPECT_THAT(unconfirmed.err, HasSubstr("ohne Terminal bestätigt --yes"));
    ScriptedTerminal declining{{"n"}, {}};
    EXPECT_EQ(runVdbAt(declining, {"decrypt", m_vdb, "-p", "geheim"}).code, 4);
    EXPECT_THAT(declining.prompts.at(0), HasSubstr("Fortfahren? (j/n) "));
    EXPECT_EQ(testsupport::fileBytes(m_vdb), before);

    // The answers are consumed in the order asked. J confirms (upper case is accepted), and only
    // then is MEIER's login password asked, since no -p was given. If the order were reversed, J
    // would be taken as the password and the login would fail.
    ScriptedTerminal confirming{{"J", kMeierPassword}, {}};
    const auto decrypted = runVdbAt(confirming, {"decrypt", m_vdb, "-u", "meier"});
    ASSERT_EQ(decrypted.code, 0) << decrypted.err;
    EXPECT_THAT(decrypted.out,
                HasSubstr("4 Benutzer melden sich weiter mit ihren Kennwörtern an."));
    EXPECT_EQ(testsupport::integrityCheck(m_vdb), "ok");  // any SQLite reader opens it now
    EXPECT_EQ(infoAs("Müller", kMuellerPassword), 0);
    EXPECT_THAT(runVdb({"info", m_vdb, "-p", "geheim"}).out,
                HasSubstr("\nVerschlüsselt: nein, jedes SQLite-Werkzeug liest die Datensätze "
                          "ohne Anmeldung\n"));
}

TEST_F(ProtectionCommands, PasswdGivesAnyUserANewPasswordTypedTwiceTheSame) {
    if (!vdbtest::keepsOwnerOnlyFiles(m_dir)) GTEST_SKIP() << vdbtest::kNoOwnerOnlyFiles;
    makeFile(Protection::Encrypted);
    EXPECT_EQ(runVdb({"passwd", m_vdb, "MEIER", "-p", "geheim"}).code, 2);  // no terminal
    // The second entry differs by one character, so passwd refuses with exit 1 after both prompts,
    // and MEIER's old password still opens the file.
    ScriptedTerminal mistyped{{kNewPassword, kNewPassword + "!"}, {}};
    const auto differing = runVdbAt(mistyped, {"passwd", m_vdb, "MEIER", "-p", "geheim"});
    EXPECT_EQ(differing.code, 1);
    EXPECT_EQ(mistyped.prompts, (std::vector<std::string>{"Neues Kennwort für MEIER: ",
                                                          "Neues Kennwort wiederholen: "}));
    EXPECT_EQ(infoAs("MEIER", kMeierPassword), 0);

    // ADMIN gives MEIER a new password; MEIER then gives it back by a file.
    ScriptedTerminal typed{{kNewPassword, kNewPassword}, {}};
    // ADMIN names the user in lower case; the message shows the file's spelling, MEIER.
    const auto changed = runVdbAt(typed, {"passwd", m_vdb, "meier", "-p", "geheim"});
    ASSERT_EQ(changed.code, 0) << changed.err;
    EXPECT_EQ(changed.out,
              "Der Benutzer „MEIER“ der Datei „" + m_vdb + "“ hat ein neues Kennwort.\n");
    expectNoPassword(changed);
    EXPECT_EQ(infoAs("MEIER", kMeierPassword), 1);
    // With no user named, passwd changes the login's own password, here MEIER's. The new password
    // is read from the file instead of the terminal.
    const auto back = runVdb({"passwd", m_vdb, "-u", "MEIER", "-p", kNewPassword,
                              "--new-password-file", passwordsFile(kMeierPassword + "\n")});
    EXPECT_EQ(back.code, 0) << back.err;
    EXPECT_EQ(infoAs("MEIER", kMeierPassword), 0);
}

// A page of Kunden that no longer opens: each command says so in German and never crashes;
// repair names the table, the other tables stay readable.
TEST_F(ProtectionCommands, ATamperedPageIsAnErrorLineOfEveryCommand) {
    engine::sqlite::Schema schema;
    schema.users = {{testsupport::kUser, testsupport::kPassword, {}}};
    auto kunden = testsupport::kundenTable();
    kunden.indexes.clear();  // the file's last page is the last page of Kunden's records
    schema.tables = {testsupport::termineTable(), kunden};
    engine::sqlite::createDatabase(m_vdb, schema, Protection::Encrypted);
    testsupport::appendRows(m_vdb, "Termine", testsupport::termineRows(2));
    // 3000 records make Kunden span many pages, so the damage made below hits Kunden and not
    // Termine.
    testsupport::appendRows(m_vdb, "Kunden", testsupport::kundenRows(3000));
    const std::string whole = m_dir.file("ganz.vdb");
    // An undamaged copy, for compare --data against the damaged file.
    std::filesystem::copy_file(m_vdb, whole);
    std::string bytes = testsupport::fileBytes(m_vdb);
    // One bit flipped 100 bytes before the end lands in the file's last page, which belongs to
    // Kunden's records.
    bytes[bytes.size() - 100] ^= 1;
    vdbtest::writeFile(m_vdb, bytes);

    vdbtest::writeFile(m_dir.file("neu.csv"), "ID,Name\r\n3001,\"Kunde 3001\"\r\n");
    // repair reports the damage per table and ends with 1.
    const auto repair = runVdb({"repair", m_vdb, "-p", "geheim"});
    EXPECT_EQ(repair.code, 1);
    EXPECT_THAT(repair.out, HasSubstr("Integritätsprüfung: die Datei ist beschädigt:\n"
                                      "  Tabelle „Kunden“: Die Datei „"));
    // dump, compare and import each read Kunden's pages. Each must end with exit 1 and the
    // engine's error line instead of crashing.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"dump", m_vdb, "Kunden"},
          {"compare", whole, m_vdb, "--data"},
          {"import", m_vdb, "Kunden", m_dir.file("neu.csv")}}) {
        std::vector<std::string> args = command;
        args.insert(args.end(), {"-p", "geheim"});
        const auto run = runVdb(args);
        EXPECT_EQ(run.code, 1) << command.front();
        EXPECT_THAT(run.err, HasSubstr("Fehler 0x80041009: Die Datei „" + m_vdb +
                                       "“ wurde verändert oder ist beschädigt.\n"));
    }
    // Termine's pages are intact, so Termine still dumps.
    EXPECT_EQ(runVdb({"dump", m_vdb, "Termine", "-p", "geheim"}).code, 0);
    const auto copy = runVdb({"copy", m_vdb, m_dir.file("ziel.vdb"), "-p", "geheim", "--verify"});
    // copy logs the error for the table and ends with 3, meaning the run ended with errors. Its
    // --verify step stops at the damaged table.
    EXPECT_EQ(copy.code, 3);
    EXPECT_THAT(copy.out, HasSubstr("Exportvorgang für Tabelle Kunden beginnt.\n"
                                    "Fehler 0x80041009\nErr.Description: Die Datei „"));
    EXPECT_THAT(copy.out, HasSubstr("\nPrüfung abgebrochen.\n"));
}

}  // namespace
