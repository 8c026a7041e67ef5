/*
 * Runs the vdb command line through runVdb and checks exit codes, stderr messages, German help and
 * usage texts, the version line, that read-only commands leave the file unchanged, and where the
 * password comes from. Before each test the fixture clears the password variable and builds
 * kunden.vdb with one customer. The exit cases form a parameterised table in which "@" and
 * "@missing" become the fixture's file and a path that is never created.
 */
#include "vdb/CommandLine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "VdbRun.h"
#include "vdb/Login.h"
#include "version/Version.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using vdbtest::runVdb;
using Args = std::vector<std::string>;

class CommandLine : public testing::Test {
protected:
    // One record, ID 1 named Köhler; the dump test shows the table also has the fields Aktiv and
    // Stufe, which stay empty.
    void SetUp() override {
        vdbtest::createKunden(m_dir, m_vdb);
        testsupport::appendRows(m_vdb, "Kunden", {{engine::Variant(1), engine::Variant("Köhler")}});
    }

    // Set to nullptr for the fixture's life, so a password reaches vdb only through -p or the
    // prompt unless a test sets its own ScopedEnv.
    vdbtest::ScopedEnv m_noPassword{vdb::kPasswordVariable, nullptr};
    testsupport::TempDir m_dir;
    // m_dir is declared above, so it already exists when this initializer asks it for a path.
    std::string m_vdb = m_dir.file("kunden.vdb");
};

struct ExitCase {
    const char* name;
    Args args;  // "@" stands for the test database
    // As the cases show: 0 for success, 1 for an error the engine reports with its code, 2 for a
    // wrong call.
    int code;
    // An empty part matches any stderr.
    std::string err;  // a part of the message on stderr
};

// Names the case in test output.
void PrintTo(const ExitCase& c, std::ostream* out) {
    *out << c.name;
}

class CommandLineExit : public CommandLine, public testing::WithParamInterface<ExitCase> {};

TEST_P(CommandLineExit, ReturnsCodeAndMessage) {
    Args args = GetParam().args;
    for (auto& arg : args) {
        if (arg == "@") arg = m_vdb;
        // fehlt.vdb is never created, so it stands for a missing file.
        if (arg == "@missing") arg = m_dir.file("fehlt.vdb");
    }
    const auto result = runVdb(args);
    // stderr is printed when the code differs, to show why.
    EXPECT_EQ(result.code, GetParam().code) << result.err;
    EXPECT_THAT(result.err, HasSubstr(GetParam().err));
}

// Code 1 comes with the engine's "Fehler 0x…" message and code 2 marks a wrong call; negative and
// non-numeric --records counts are wrong calls too. Each case name becomes the test's name, so the
// names must be unique and valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineExit,
    testing::Values(
        ExitCase{"InfoSucceeds", {"info", "@", "-p", "geheim"}, 0, ""},
        ExitCase{"WrongPassword", {"info", "@", "-p", "falsch"}, 1, "vdb: Fehler 0x80041003: "},
        ExitCase{"RepairOfAWholeFile", {"repair", "@", "-p", "geheim"}, 0, ""},
        ExitCase{"RepairWithWrongPassword", {"repair", "@", "-p", "falsch"}, 1, "0x80041003"},
        ExitCase{"RepairOfAMissingFile", {"repair", "@missing", "-p", "geheim"}, 1, "0x80041001"},
        ExitCase{"NoPasswordAtAll", {"dump", "@", "Kunden"}, 1, "Fehler 0x80041003"},
        ExitCase{"UnknownUser", {"info", "@", "-u", "GAST", "-p", "geheim"}, 1, "0x80041003"},
        ExitCase{"MissingFile", {"info", "@missing", "-p", "geheim"}, 1, "Fehler 0x80041001: "},
        ExitCase{
            "UnknownTable", {"dump", "@", "Lieferanten", "-p", "geheim"}, 1, "Fehler 0x80041040: "},
        ExitCase{"ImportIntoUnknownTable",
                 {"import", "@", "Lieferanten", "x.csv", "-p", "geheim"},
                 1,
                 "0x80041040"},
        ExitCase{"NoCommand", {}, 2, ""}, ExitCase{"UnknownCommand", {"copy", "@"}, 2, ""},
        ExitCase{"MissingTable", {"dump", "@", "-p", "geheim"}, 2, "TABELLE fehlt"},
        ExitCase{"ExtraArgument", {"info", "@", "zuviel", "-p", "geheim"}, 2, "zuviel"},
        ExitCase{"UnknownOption", {"info", "@", "--kennwort", "geheim"}, 2, "--kennwort"},
        ExitCase{"CreateWithoutSchema", {"create", "@missing"}, 2, "--schema"},
        ExitCase{"NegativeRecords", {"demo", "@missing", "--records", "-1"}, 2, ""},
        ExitCase{"RecordsNotANumber", {"demo", "@missing", "--records", "viele"}, 2, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandLine, HelpExitsWithZero) {
    const auto result = runVdb({"--help"});
    EXPECT_EQ(result.code, 0);
    EXPECT_THAT(result.out, HasSubstr("import"));
    EXPECT_THAT(result.out, HasSubstr("repair"));
    EXPECT_THAT(result.out, HasSubstr("Eine verschlüsselte Datei öffnet nur die Anmeldung eines "
                                      "ihrer Benutzer; wer ein Kennwort hat, liest alles."));
    EXPECT_THAT(result.out, HasSubstr("Eine unverschlüsselte Datei liest jedes SQLite-Werkzeug "
                                      "ohne Anmeldung"));
}

TEST_F(CommandLine, UnknownCommandIsNamedAndTheCommandsAreListed) {
    const auto result = runVdb({"reparier", m_vdb});
    EXPECT_EQ(result.code, 2);
    // rfind from position 0 can only match at the start, so this checks that the message begins
    // with these lines.
    EXPECT_EQ(result.err.rfind("vdb: unbekannter Befehl „reparier“\nBefehle:\n", 0), 0u)
        << result.err;
    for (const char* command : {"create", "import", "dump", "info", "repair", "demo", "compare",
                                "copy", "encrypt", "decrypt", "passwd"}) {
        // Each command stands on its own line, indented by two spaces and followed by a space, so
        // a name that is only part of another line does not match.
        EXPECT_THAT(result.err, HasSubstr(std::string("\n  ") + command + " ")) << command;
    }
}

TEST_F(CommandLine, HelpHasNoEnglishHeadingOrText) {
    // The general help and the help of two commands, through both --help and -h.
    for (const Args& args : {Args{"--help"}, Args{"dump", "--help"}, Args{"demo", "-h"}}) {
        const auto result = runVdb(args);
        EXPECT_EQ(result.code, 0) << args[0];
        EXPECT_THAT(result.out, HasSubstr("Aufruf: vdb")) << args[0];
        // English headings and phrases that must not appear in any help text.
        for (const char* english :
             {"Usage", "Options", "OPTIONS", "Subcommands", "SUBCOMMAND", "Positionals", "REQUIRED",
              "Print this help", "Display program", " INT", "in [", "FILE ", "TABLE "}) {
            EXPECT_THAT(result.out, Not(HasSubstr(english))) << args[0];
        }
    }
}

TEST_F(CommandLine, UsageErrorsAreGerman) {
    // A missing table, an extra argument, a word or a too large number for --records, and --schema
    // without its value.
    for (const Args& args :
         {Args{}, Args{"dump", m_vdb}, Args{"info", m_vdb, "zuviel"},
          Args{"demo", m_vdb, "--records", "viele"}, Args{"demo", m_vdb, "--records", "20000000"},
          Args{"create", m_vdb, "--schema"}}) {
        const auto result = runVdb(args);
        EXPECT_EQ(result.code, 2);
        EXPECT_THAT(result.err, HasSubstr("vdb: "));
        EXPECT_THAT(result.err, HasSubstr("Aufruf mit --help zeigt die Hilfe."));
        for (const char* english : {"is required", "not expected", "Could not convert",
                                    "not in range", "required", "falscher Aufruf: ", "Run with"}) {
            EXPECT_THAT(result.err, Not(HasSubstr(english))) << result.err;
        }
    }
}

TEST_F(CommandLine, VersionIsTheProjectVersion) {
    const auto result = runVdb({"--version"});
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.out,
              std::string("vdb ") + veltrona::kVersion + "\n" + veltrona::kLicence + "\n");
}

TEST_F(CommandLine, ReadOnlyCommandsLeaveTheFileByteIdentical) {
    const std::string before = testsupport::fileBytes(m_vdb);
    // Includes failing calls, a wrong password and an unknown table, which must not touch the file
    // either.
    for (const Args& args :
         {Args{"info", m_vdb, "-p", "geheim"}, Args{"dump", m_vdb, "Kunden", "-p", "geheim"},
          Args{"repair", m_vdb, "-p", "falsch"}, Args{"dump", m_vdb, "Lieferanten", "-p", "geheim"},
          Args{"info", m_vdb, "-p", "falsch"}}) {
        runVdb(args);
        // After every call the whole file is compared byte for byte with its state before the
        // first call.
        EXPECT_EQ(testsupport::fileBytes(m_vdb), before) << args[0];
    }
}

TEST_F(CommandLine, OptionsMayStandAnywhereAfterTheCommand) {
    // -u and --password stand before and between the positional arguments.
    const auto result = runVdb({"dump", "-u", "ADMIN", m_vdb, "--password", "geheim", "Kunden"});
    EXPECT_EQ(result.code, 0) << result.err;
    // A header and one record, lines ending in CRLF, text quoted, and the fields Aktiv and Stufe
    // left empty.
    EXPECT_EQ(result.out, "ID,Name,Aktiv,Stufe\r\n1,\"Köhler\",,\r\n");
}

TEST_F(CommandLine, PasswordComesFromTheEnvironment) {
    vdbtest::ScopedEnv password(vdb::kPasswordVariable, "geheim");
    bool asked = false;
    // The second argument answers a password prompt; it returns a wrong password, so being asked
    // would also make the call fail.
    const auto result = runVdb({"info", m_vdb}, [&] {
        asked = true;
        return std::string("falsch");
    });
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_FALSE(asked);
}

TEST_F(CommandLine, PasswordOptionWinsOverTheEnvironment) {
    vdbtest::ScopedEnv password(vdb::kPasswordVariable, "falsch");
    EXPECT_EQ(runVdb({"info", m_vdb, "-p", "geheim"}).code, 0);
}

TEST_F(CommandLine, PasswordIsAskedForWhenNeitherOptionNorEnvironmentGiveIt) {
    int asked = 0;
    // Exactly one prompt for the one file.
    const auto result = runVdb({"dump", m_vdb, "Kunden"}, [&] {
        ++asked;
        return std::string("geheim");
    });
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(asked, 1);
}

TEST_F(CommandLine, PasswordNeverAppearsInOutputOrMessages) {
    vdbtest::ScopedEnv password(vdb::kPasswordVariable, "falsch-geheim");
    // The wrong password makes info fail, and neither stream may echo it.
    const auto result = runVdb({"info", m_vdb});
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.err.find("falsch-geheim"), std::string::npos) << result.err;
    EXPECT_EQ(result.out.find("falsch-geheim"), std::string::npos) << result.out;
}

}  // namespace
