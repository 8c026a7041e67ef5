/*
 * Feeds an import run one broken input at a time: a bad source path or file, a wrong login, or a
 * bad target path. Each time it checks that the run writes the expected log lines and error,
 * changes nothing in its folder, and that a following run with good inputs succeeds. A Scene
 * supplies a folder with a good source and an absent target, and each BadInput's spoil then
 * damages one input. The test snapshots the folder after spoil and before the run, so the snapshot
 * already includes the spoil's own changes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "ImportRig.h"
#include "RawSqlite.h"
#include "SampleFiles.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "engine/ErrorCodes.h"

namespace reliability {
namespace {

using namespace testsupport;  // the import rig and its sample files

namespace fs = std::filesystem;
namespace codes = engine::codes;
using dbcopy::FormText;

// Log lines the run writes before a failure, compared exactly.
const std::string kOpening = "Quelldatenbank wird schreibgeschützt geöffnet";
const std::string kCreating = "Die Ziel-DB ist nicht vorhanden. Sie wird angelegt.";
const std::string kOpeningTarget = "Öffne Zieldatenbank.";
const std::string kHint = "Geben Sie einen gültigen Benutzernamen für die Ziel-DB an";
const std::string kSameFile =
    "Quell- und Zieldatenbank sind dieselbe Datei. Der Import wird nicht ausgeführt.";

// Truncates, so an existing good file is fully replaced by bytes.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The fixed seed 7 gives the same bytes on every run, so a failure can be reproduced.
std::string randomBytes(std::size_t count) {
    std::mt19937 generator(7);
    std::string bytes(count, '\0');
    // Each 32-bit draw keeps only its low eight bits.
    for (char& byte : bytes) byte = static_cast<char>(generator());
    return bytes;
}

// A folder with a good source (quelle.vdb) and a path for the target (ziel.vdb, absent);
// a case spoils one input before the run.
struct Scene {
    // Declared before source and target, whose initializers call dir.file; members are built in
    // declaration order.
    testsupport::TempDir dir;
    std::string source = dir.file("quelle.vdb");
    std::string target = dir.file("ziel.vdb");
    ImportRig rig;
    // Cleared only after the folder is compared, so a held lock lasts the whole run.
    std::vector<std::shared_ptr<void>> held;  // what must outlive the run, such as a lock
};

struct BadInput {
    const char* name;
    std::function<void(Scene&)> spoil;
    std::vector<std::string> linesBefore;  // the run's lines up to the failure
    std::int32_t code;                     // 0: refused by the guard line alone
    const char* description = "";          // part of the German description
    bool hint = false;                     // the target user name is empty
};

// Lets gtest print a case by its name.
void PrintTo(const BadInput& c, std::ostream* out) {
    *out << c.name;
}

void useSource(Scene& s, const std::string& path) {
    s.rig.form.texts[FormText::txtDatabase] = path;
}
void useTarget(Scene& s, const std::string& path) {
    s.rig.form.texts[FormText::txtDatabaseDest] = path;
}
// The target then exists, so the run opens it instead of creating it and needs the target login.
void existingTarget(Scene& s) {
    copyEmptyTarget(s.target);
    s.rig.useTargetLogin(kTargetUser, kTargetPassword);
}

const std::string kNotFound = "wurde nicht gefunden";
const std::string kNotVdb = "keine Veltrona-Datenbank";
const std::string kDenied = "Benutzername oder Kennwort ist falsch.";
// The steps name how far the run got: only the source opened, target creation announced, or an
// existing target being opened.
const std::vector<std::string> kSourceStep = {kOpening};
const std::vector<std::string> kCreateStep = {kOpening, kCreating};
const std::vector<std::string> kTargetStep = {kOpening, kOpeningTarget};

const BadInput kCases[] = {
    // The source path.
    {"SourceEmptyPath", [](Scene& s) { useSource(s, ""); }, kSourceStep, codes::FileNotFound,
     "Die Datei „“ wurde nicht gefunden."},
    {"SourceFolder", [](Scene& s) { useSource(s, s.dir.path().string()); }, kSourceStep,
     codes::FileNotFound, kNotFound.c_str()},
    {"SourceMissing", [](Scene& s) { useSource(s, s.dir.file("fehlt.vdb")); }, kSourceStep,
     codes::FileNotFound, "fehlt.vdb“ wurde nicht gefunden."},
    {"SourceTextFile", [](Scene& s) { writeBytes(s.source, "Kunde;Ort\r\nAnna;Köln\r\n"); },
     kSourceStep, codes::NotADatabase, kNotVdb.c_str()},
    {"SourceEmptyFile", [](Scene& s) { writeBytes(s.source, ""); }, kSourceStep,
     codes::NotADatabase, kNotVdb.c_str()},
    {"SourcePng",
     [](Scene& s) {
         // The length 16 is given explicitly because the header holds zero bytes, which would end
         // a plain C string early.
         writeBytes(s.source, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + randomBytes(200));
     },
     kSourceStep, codes::NotADatabase, kNotVdb.c_str()},
    {"SourceTruncatedVdb", [](Scene& s) { fs::resize_file(s.source, fs::file_size(s.source) / 2); },
     kSourceStep, codes::NotADatabase, kNotVdb.c_str()},
    {"SourceRandomBytes", [](Scene& s) { writeBytes(s.source, randomBytes(8192)); }, kSourceStep,
     codes::NotADatabase, kNotVdb.c_str()},
    {"SourceForeignSqliteFile",
     [](Scene& s) {
         // Removed first, so execSql builds a new plain SQLite file rather than changing the good
         // source.
         fs::remove(s.source);
         execSql(s.source,
                 "CREATE TABLE Kunden(ID INTEGER, Name TEXT); INSERT INTO Kunden "
                 "VALUES (1, 'Anna');");
     },
     kSourceStep, codes::NotADatabase, kNotVdb.c_str()},
    {"SourceCatalogNamesMissingDataTable",
     [](Scene& s) {
         // Adds catalog rows for a table id 99 that has no data table.
         execSql(s.source,
                 "INSERT INTO vdb_tables(id, name, display_name, position) "
                 "VALUES (99, 'Geister', '', 9); INSERT INTO vdb_fields(table_id, position, "
                 "name, type, size) VALUES (99, 0, 'Spuk', 'text', 10);");
     },
     kSourceStep, codes::NotADatabase, kNotVdb.c_str()},
    {"SourceCatalogFieldOfUnknownType",
     [](Scene& s) {
         // Gives a field a type name the catalog does not otherwise use.
         execSql(s.source, "UPDATE vdb_fields SET type = 'money' WHERE name = 'Name'");
     },
     kSourceStep, codes::NotADatabase, kNotVdb.c_str()},
    // Logins, of the source and of a target with its own login.
    {"SourceWrongPassword",
     [](Scene& s) { s.rig.form.texts[FormText::txtPassword] = kWrongPassword; }, kSourceStep,
     codes::AccessDenied, kDenied.c_str()},
    {"SourceUnknownUser", [](Scene& s) { s.rig.form.texts[FormText::txtUsername] = "NIEMAND"; },
     kSourceStep, codes::AccessDenied, kDenied.c_str()},
    {"SourceEmptyUser", [](Scene& s) { s.rig.form.texts[FormText::txtUsername] = ""; }, kSourceStep,
     codes::AccessDenied, kDenied.c_str()},
    {"TargetWrongPassword",
     [](Scene& s) {
         existingTarget(s);
         // Replaces the login set by existingTarget.
         s.rig.useTargetLogin(kTargetUser, kWrongPassword);
     },
     kTargetStep, codes::AccessDenied, kDenied.c_str()},
    {"TargetUnknownUser",
     [](Scene& s) {
         existingTarget(s);
         // Logs into the target with the source's user; the case expects AccessDenied.
         s.rig.useTargetLogin(testsupport::kUser, testsupport::kPassword);
     },
     kTargetStep, codes::AccessDenied, kDenied.c_str()},
    {"TargetEmptyUser",
     [](Scene& s) {
         existingTarget(s);
         // hint is true, so kHint is expected before the error line.
         s.rig.useTargetLogin("", kTargetPassword);
     },
     kTargetStep, codes::AccessDenied, kDenied.c_str(), true},
    // The target path.
    {"TargetInMissingFolder", [](Scene& s) { useTarget(s, s.dir.file("fehlt/ziel.vdb")); },
     kCreateStep, codes::CannotCreate, "konnte nicht angelegt werden: Der Ordner ist nicht"},
    {"TargetBelowAFile",
     [](Scene& s) {
         writeBytes(s.dir.file("notiz.txt"), "kein Ordner");
         // Uses a regular file as if it were a folder.
         useTarget(s, s.dir.file("notiz.txt/ziel.vdb"));
     },
     kCreateStep, codes::CannotCreate, "konnte nicht angelegt werden: Der Ordner ist nicht"},
    {"TargetIsAFolder",
     [](Scene& s) {
         fs::create_directory(s.target);
         // The folder holds a file, so the snapshot would show if the run removed or replaced it.
         writeBytes(s.target + "/inhalt.txt", "bleibt");
     },
     kCreateStep, codes::FileExists, "ziel.vdb“ ist bereits vorhanden."},
    {"TargetIsTheSourceFile",
     [](Scene& s) { useTarget(s, s.dir.file("./unter/../quelle.vdb")); },
     {kSameFile},
     0},
    {"TargetLockedByAWriter",
     [](Scene& s) {
         existingTarget(s);
         // The lock is owned by held so it stays alive through the run.
         s.held.push_back(std::make_shared<WriteLock>(s.target));
     },
     kTargetStep, codes::FileLocked, "wird gerade von einem anderen Prozess gesperrt."},
    {"TargetTextFile", [](Scene& s) { writeBytes(s.target, "Ziel;Datei\r\n"); }, kTargetStep,
     codes::NotADatabase, kNotVdb.c_str()},
    {"TargetForeignSqliteFile",
     [](Scene& s) { execSql(s.target, "CREATE TABLE Kunden(ID INTEGER, Name TEXT);"); },
     kTargetStep, codes::NotADatabase, kNotVdb.c_str()},
};

class BadInputTest : public testing::TestWithParam<BadInput> {};

// The run reports the failure after the lines up to it, changes no file, leaves nothing
// half-made behind, and the next run with good inputs succeeds.
TEST_P(BadInputTest, IsReportedAndChangesNothing) {
    const BadInput& c = GetParam();
    Scene s;
    // TargetIsTheSourceFile spells the source's path through this folder; it must exist so the
    // path resolves to quelle.vdb and the run recognises the same file.
    fs::create_directory(s.dir.file("unter"));
    copyGoodSource(s.source);
    // Set before spoil, so a case can override either path.
    s.rig.useFiles(s.source, s.target);
    c.spoil(s);
    // Taken after spoil, so only the run's own changes show up.
    const FolderSnapshot before = snapshot(s.dir.path());

    const auto lines = s.rig.run();

    // For SourceMissing, expected is kOpening followed by errorLine(FileNotFound), and the run
    // must give three lines, the third being the description line.
    std::vector<std::string> expected = c.linesBefore;
    if (c.hint) expected.push_back(kHint);
    if (c.code != 0) expected.push_back(errorLine(c.code));
    // A case with code 0 ends at its guard line and writes no description, so
    // TargetIsTheSourceFile expects exactly one line, kSameFile.
    const std::size_t reportLines = c.code != 0 ? 1 : 0;
    ASSERT_EQ(lines.size(), expected.size() + reportLines) << testing::PrintToString(lines);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end() - reportLines), expected);
    if (c.code != 0) {
        // rfind at 0 returning 0 means the line starts with that prefix.
        EXPECT_EQ(lines.back().rfind("Err.Description: ", 0), 0u);
        EXPECT_NE(lines.back().find(c.description), std::string::npos) << lines.back();
    }
    EXPECT_EQ(snapshot(s.dir.path()), before) << "the run changed, added or left a file";
    // Releases the lock before the good run needs the folder again.
    s.held.clear();

    // Fresh file names, so nothing the failed case left in place affects this run.
    copyGoodSource(s.dir.file("gut.vdb"));
    s.rig.useFiles(s.dir.file("gut.vdb"), s.dir.file("neu.vdb"));
    const auto next = s.rig.run();
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next.back(), kSuccessLine) << testing::PrintToString(next);
    EXPECT_EQ(testsupport::readRows(s.dir.file("neu.vdb"), "Kunden"), kundenRows(3));
}

// Each test is named after its case.
INSTANTIATE_TEST_SUITE_P(Inputs, BadInputTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace reliability
