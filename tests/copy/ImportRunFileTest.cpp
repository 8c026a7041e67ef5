/*
 * Runs the import end to end on real sqlite files made by createVdb. Each test checks the logged
 * lines, the target's rows, the yields, the file probe and the form's delete option. Each test
 * builds a source and a target (or leaves the target missing), calls runImport, and compares
 * lines() with kOpeningLines, per-table copy lines and kClosingLines joined together. Tests that
 * run more than once first reset view to a new MemoryLogView, so lines() holds only the latest
 * run. The parameterised TargetCredentials suite checks whose credentials the target is opened
 * with.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "FaultLineRecorder.h"
#include "FileImportTest.h"

namespace copytest {
namespace {

using dbcopy::FormText;
using dbcopy::LineKind;
using testsupport::appendRows;
using testsupport::createVdb;
using testsupport::fileBytes;
using testsupport::readRows;
using testsupport::Row;

// Two rows, each a date text and a number, written to the source and expected back in the target.
const std::vector<Row> kTermine = {{engine::Variant("2024-01-02"), engine::Variant(1)},
                                   {engine::Variant("2024-02-03"), engine::Variant(2)}};

class ImportRunWithFiles : public FileImportTest {
protected:
    // Source and target with Kunden and Termine; the source holds 3 customers and 2 dates.
    void makeExample() {
        createVdb(source, {kundenTable(), termineTable()});
        appendRows(source, "Kunden", kundenRows(3));
        appendRows(source, "Termine", kTermine);
        // The target has the same tables but no rows, so every row read after the run came from
        // the import.
        createVdb(target, {kundenTable(), termineTable()});
    }

    static std::vector<std::string> exampleCopyLines() {
        // Each table logs a start and a count line. The index rebuild then names only Kunden's
        // index ID.
        return {"Exportvorgang für Tabelle Kunden beginnt.",
                "Kunden: 3 Datensätze exportiert.",
                "Exportvorgang für Tabelle Termine beginnt.",
                "Termine: 2 Datensätze exportiert.",
                "Indizes werden aufgebaut",
                "Tabelle Kunden, Index ID"};
    }
};

TEST_F(ImportRunWithFiles, TwoTableExampleLogsEveryStepAndCopiesEveryRecord) {
    makeExample();
    runImport();
    EXPECT_EQ(lines(), joined({kOpeningLines, exampleCopyLines(), kClosingLines}));
    EXPECT_EQ(readRows(target, "Kunden"), kundenRows(3));
    EXPECT_EQ(readRows(target, "Termine"), kTermine);
    // Yields are counted against every logged line, openings and closings included.
    EXPECT_EQ(yield.now, static_cast<int>(lines().size()));  // one yield per line
    // 3 Kunden records plus 2 Termine records make 5.
    EXPECT_EQ(yield.perRecord, 5);
    // Only the target path is checked for existence.
    EXPECT_EQ(files.asked, std::vector<std::string>{target});
    EXPECT_EQ(rig.serverCreations(), 1);
}

// Plain and encrypted files mix in every pairing, with the lines and records of two plain files; a
// target created from its source is of the source's kind.
TEST_F(ImportRunWithFiles, EveryPairingOfPlainAndEncryptedFilesCopiesWithTheSameLines) {
    using engine::sqlite::Protection;
    const auto copied = joined({kOpeningLines, exampleCopyLines(), kClosingLines});
    // When the target is missing, the creation line goes right after the first opening line.
    const auto created =
        joined({{kOpeningLines[0], "Die Ziel-DB ist nicht vorhanden. Sie wird angelegt."},
                {kOpeningLines.begin() + 1, kOpeningLines.end()},
                exampleCopyLines(),
                kClosingLines});
    // 2 source kinds times 3 target choices (plain, encrypted, none) give 6 runs, each on its own
    // pair of files named after the enum values, or "neu" when there is no target.
    for (const Protection from : {Protection::Plain, Protection::Encrypted}) {
        for (const std::optional<Protection> to :
             {std::optional{Protection::Plain}, std::optional{Protection::Encrypted},
              std::optional<Protection>{}}) {
            const std::string name = std::to_string(static_cast<int>(from)) + "-" +
                                     (to ? std::to_string(static_cast<int>(*to)) : "neu");
            const std::string pairSource = dir.file("quelle-" + name + ".vdb");
            const std::string pairTarget = dir.file("ziel-" + name + ".vdb");
            createVdb(pairSource, {kundenTable(), termineTable()}, from);
            appendRows(pairSource, "Kunden", kundenRows(3));
            appendRows(pairSource, "Termine", kTermine);
            if (to) createVdb(pairTarget, {kundenTable(), termineTable()}, *to);
            rig.useFiles(pairSource, pairTarget);
            // Resetting the view keeps each pairing's lines apart.
            view = testsupport::MemoryLogView();
            runImport();

            EXPECT_EQ(lines(), to ? copied : created) << name;
            EXPECT_EQ(readRows(pairTarget, "Kunden"), kundenRows(3)) << name;
            EXPECT_EQ(readRows(pairTarget, "Termine"), kTermine) << name;
            // An existing target keeps its own kind. A created one takes the source's kind, hence
            // value_or(from).
            EXPECT_EQ(engine::sqlite::encryptionOf(pairTarget).encrypted,
                      to.value_or(from) == Protection::Encrypted)
                << name;
        }
    }
}

TEST_F(ImportRunWithFiles, LaterRunsKeepTheServerAndAppendAgain) {
    makeExample();
    runImport();
    view = testsupport::MemoryLogView();
    form.deleteValue = 1;  // the unique index ID would refuse the same customers twice
    runImport();
    // The second run reuses the server made by the first.
    EXPECT_EQ(rig.serverCreations(), 1);
    EXPECT_EQ(readRows(target, "Kunden"), kundenRows(3));
    EXPECT_EQ(lines().back(), "Import erfolgreich abgeschlossen.");
}

TEST_F(ImportRunWithFiles, SourceTableMissingInTargetIsSkippedAndTheRunGoesOn) {
    // Notizen exists only in the source.
    createVdb(source, {kundenTable(),
                       {"Notizen", "", {{"Text", engine::sqlite::FieldType::Text}}, {}},
                       termineTable()});
    appendRows(source, "Kunden", kundenRows(2));
    appendRows(source, "Notizen", {{engine::Variant("x")}});
    appendRows(source, "Termine", kTermine);
    // The target lists its tables in another order, yet the expected log follows the source's
    // order.
    createVdb(target, {termineTable(), kundenTable()});
    runImport();

    // Notizen gets a skip line between Kunden and Termine, and the run carries on.
    EXPECT_EQ(
        lines(),
        joined({kOpeningLines,
                {"Exportvorgang für Tabelle Kunden beginnt.", "Kunden: 2 Datensätze exportiert.",
                 "Die Tabelle Notizen ist in der Ziel-DB nicht vorhanden. Tabelle wird "
                 "übersprungen.",
                 "Exportvorgang für Tabelle Termine beginnt.", "Termine: 2 Datensätze exportiert.",
                 "Indizes werden aufgebaut", "Tabelle Kunden, Index ID"},
                kClosingLines}));
    EXPECT_EQ(readRows(target, "Termine"), kTermine);
}

TEST_F(ImportRunWithFiles, SourceWithoutTablesStillRebuildsAndCloses) {
    createVdb(source, {});
    createVdb(target, {kundenTable()});
    runImport();
    // With no tables to copy, there are no export lines, but the target's indexes are still
    // rebuilt.
    EXPECT_EQ(lines(), joined({kOpeningLines,
                               {"Indizes werden aufgebaut", "Tabelle Kunden, Index ID"},
                               kClosingLines}));
}

TEST_F(ImportRunWithFiles, MissingTargetIsCreatedFromTheSourceAndFilled) {
    createVdb(source, {kundenTable(), termineTable()});
    appendRows(source, "Kunden", kundenRows(3));
    appendRows(source, "Termine", kTermine);
    // The target path was never created.
    runImport();

    EXPECT_EQ(lines(),
              joined({{kOpeningLines[0], "Die Ziel-DB ist nicht vorhanden. Sie wird angelegt."},
                      {kOpeningLines.begin() + 1, kOpeningLines.end()},
                      exampleCopyLines(),
                      kClosingLines}));
    EXPECT_EQ(readRows(target, "Kunden"), kundenRows(3));
    EXPECT_EQ(readRows(target, "Termine"), kTermine);
}

// A folder, an empty path or a failing existence test count as "no file": the run has the
// engine create the target there, which the engine refuses.
TEST_F(ImportRunWithFiles, PathsThatAreNoFileLeadToCreation) {
    makeExample();
    struct Case {
        std::string path;
        bool probeThrows;
        std::string report;
    };
    // Three paths: the test folder itself, the empty path, and the existing target with a throwing
    // probe. The empty path gets a different report from the other two.
    for (const Case& c :
         {Case{dir.path().string(), false, "Fehler 0x80041005"},
          Case{"", false, "Fehler 0x80041007"}, Case{target, true, "Fehler 0x80041005"}}) {
        SCOPED_TRACE(c.path);
        view = testsupport::MemoryLogView();
        form.texts[FormText::txtDatabaseDest] = c.path;
        files.throws = c.probeThrows;
        runImport();
        const auto written = lines();
        // Four lines: opening, creation, the report, and one more line that is not checked.
        ASSERT_EQ(written.size(), 4u);
        EXPECT_EQ(written[1], "Die Ziel-DB ist nicht vorhanden. Sie wird angelegt.");
        EXPECT_EQ(written[2], c.report);
    }
    // Across all three cases, nothing reached the real target file.
    EXPECT_TRUE(readRows(target, "Kunden").empty());
}

TEST_F(ImportRunWithFiles, DeleteOptionEmptiesEveryTargetTableAndIsSwitchedOff) {
    makeExample();
    std::filesystem::remove(target);
    // The target is rebuilt with Archiv, a table the source lacks, to show that the delete reaches
    // every target table, not only the copied ones.
    createVdb(target, {{"Archiv", "", {{"Text", engine::sqlite::FieldType::Text}}, {}},
                       kundenTable(),
                       termineTable()});
    appendRows(target, "Archiv", {{engine::Variant("alt")}});
    // These two rows coexist with kundenRows(3) under the unique index, as the next test's
    // expected rows show.
    appendRows(target, "Kunden", kundenRows(2, 100));
    form.deleteValue = 1;
    runImport();

    EXPECT_EQ(
        lines(),
        joined({{kOpeningLines[0], kOpeningLines[1], "Lösche bestehende Datensätze in der Ziel-DB"},
                {kOpeningLines.begin() + 2, kOpeningLines.end()},
                exampleCopyLines(),
                kClosingLines}));
    EXPECT_TRUE(readRows(target, "Archiv").empty());
    EXPECT_EQ(readRows(target, "Kunden"), kundenRows(3));
    // The option is switched off after the run, with exactly one write, of 0.
    EXPECT_EQ(form.deleteValue, 0);
    EXPECT_EQ(form.deleteWrites, std::vector<int>{0});
}

TEST_F(ImportRunWithFiles, WithoutDeleteOptionExistingRecordsStay) {
    makeExample();
    appendRows(target, "Kunden", kundenRows(2, 100));
    runImport();
    EXPECT_EQ(lines(), joined({kOpeningLines, exampleCopyLines(), kClosingLines}));
    // Existing rows come first, followed by the copied ones.
    auto expected = kundenRows(2, 100);
    for (const Row& row : kundenRows(3)) expected.push_back(row);
    EXPECT_EQ(readRows(target, "Kunden"), expected);
    // Without the option, the delete setting is never written.
    EXPECT_TRUE(form.deleteWrites.empty());
}

// The target knows only one user; the enabled state of txtDestUser chooses whose credentials
// both openings of the target use. The source always uses txtUsername and txtPassword.
struct CredentialCase {
    const char* name;
    bool targetHasOwnUser;  // else the target knows the source's user
    bool destUserEnabled;
    // Whether the run copies the rows or fails with an opening error.
    bool succeeds;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const CredentialCase& c, std::ostream* os) {
    *os << c.name;
}

class TargetCredentials : public FileImportTest,
                          public testing::WithParamInterface<CredentialCase> {};

TEST_P(TargetCredentials, EnabledStateChoosesTheUserOfBothOpenings) {
    createVdb(source, {termineTable()});
    appendRows(source, "Termine", kTermine);
    engine::sqlite::Schema schema;
    schema.users.push_back(
        GetParam().targetHasOwnUser
            ? engine::sqlite::UserSpec{testsupport::kTargetUser, testsupport::kTargetPassword}
            : engine::sqlite::UserSpec{testsupport::kUser, testsupport::kPassword});
    schema.tables = {termineTable()};
    // The target is created with a single user, from schema.users.
    engine::sqlite::createDatabase(target, schema, testsupport::fileProtection());
    form.destUserEnabled = GetParam().destUserEnabled;
    runImport();

    if (GetParam().succeeds) {
        EXPECT_EQ(lines(),
                  joined({kOpeningLines,
                          {"Exportvorgang für Tabelle Termine beginnt.",
                           "Termine: 2 Datensätze exportiert.", "Indizes werden aufgebaut"},
                          kClosingLines}));
    } else {
        // A failure shows after two opening lines. The line after the error is taken from lines()
        // itself, so its text is not pinned.
        EXPECT_EQ(lines(), (std::vector<std::string>{kOpeningLines[0], kOpeningLines[1],
                                                     "Fehler 0x80041003", lines().at(3)}));
    }
}

// Each case's name becomes the test name, as in
// Openings/TargetCredentials.EnabledStateChoosesTheUserOfBothOpenings/OwnUserEnabled.
INSTANTIATE_TEST_SUITE_P(Openings, TargetCredentials,
                         testing::Values(CredentialCase{"OwnUserEnabled", true, true, true},
                                         CredentialCase{"SourceUserDisabled", false, false, true},
                                         CredentialCase{"OwnUserButDisabled", true, false, false},
                                         CredentialCase{"SourceUserButEnabled", false, true,
                                                        false}),
                         [](const testing::TestParamInfo<CredentialCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ImportRunWithFiles, ReopeningReadsTheEnabledStateAgain) {
    makeExample();
    // The hook runs at each line's yield, so the state flips mid-run once the reopening line is
    // logged. The expected failure after the opening lines shows that the reopening read the new
    // state.
    yield.onYieldNow = [this] {
        if (view.lines().back() == "Öffne Zieldatenbank erneut.") form.destUserEnabled = true;
    };
    runImport();
    // The error line follows all of kOpeningLines, and the line after it is left unchecked.
    EXPECT_EQ(lines(), joined({kOpeningLines, {"Fehler 0x80041003", lines().at(5)}}));
}

TEST_F(ImportRunWithFiles, WrongSourcePasswordReportsTheErrorAndHintsWhenNoTargetUser) {
    makeExample();
    form.texts[FormText::txtPassword] = "falsch";
    runImport();
    const auto withUser = lines();
    // Opening line, error code, and description, checked by prefix through rfind at position 0.
    ASSERT_EQ(withUser.size(), 3u);
    EXPECT_EQ(withUser[0], kOpeningLines[0]);
    EXPECT_EQ(withUser[1], "Fehler 0x80041003");
    EXPECT_EQ(withUser[2].rfind("Err.Description: ", 0), 0u);

    view = testsupport::MemoryLogView();
    // An empty target user adds a hint after the first opening line, ahead of the same two error
    // lines.
    form.texts[FormText::txtDestUser] = "";
    testsupport::FaultLineRecorder faults;
    // The recorder is added only for the second run and classifies the hint and both error lines.
    rig.addObserver(faults);
    runImport();
    EXPECT_EQ(lines(),
              (std::vector<std::string>{kOpeningLines[0],
                                        "Geben Sie einen gültigen Benutzernamen für die Ziel-DB an",
                                        withUser[1], withUser[2]}));
    EXPECT_TRUE(readRows(target, "Kunden").empty());
    EXPECT_EQ(faults.lines, (std::vector<testsupport::FaultLineRecorder::Line>{
                                {lines()[1], LineKind::LoginHint},
                                {lines()[2], LineKind::ErrorReport},
                                {lines()[3], LineKind::ErrorReport}}));
}

TEST_F(ImportRunWithFiles, DamagedSourceFileIsReportedNotFatal) {
    // The source holds plain text, not a database.
    std::ofstream(source) << "kein Datenbankinhalt";
    createVdb(target, {kundenTable()});
    runImport();
    // The error is logged as the second of three lines.
    EXPECT_EQ(lines().at(1), "Fehler 0x80041002");
    EXPECT_EQ(lines().size(), 3u);
}

TEST_F(ImportRunWithFiles, SameFileIsRefusedBeforeAnythingIsOpened) {
    makeExample();
    std::error_code linkRefused;
    // A link to the source is a second name for the same file, and both names must be refused.
    std::filesystem::create_symlink(source, dir.path() / "verweis.vdb", linkRefused);
    if (linkRefused) GTEST_SKIP() << "no symbolic links here (Windows without the privilege, Wine)";
    // The target's bytes are saved to prove the refusal left it untouched.
    const std::string targetBefore = fileBytes(target);
    testsupport::FaultLineRecorder faults;
    rig.addObserver(faults);
    for (const std::string& path : {source, dir.file("verweis.vdb")}) {
        SCOPED_TRACE(path);
        view = testsupport::MemoryLogView();
        faults.lines.clear();
        form.texts[FormText::txtDatabaseDest] = path;
        // Setting the delete option shows that the refusal comes before the option is used or
        // switched off, which is why it is still 1 afterwards.
        form.deleteValue = 1;
        runImport();
        EXPECT_EQ(lines(), std::vector<std::string>{"Quell- und Zieldatenbank sind dieselbe "
                                                    "Datei. Der Import wird nicht ausgeführt."});
        EXPECT_EQ(
            faults.lines,
            (std::vector<testsupport::FaultLineRecorder::Line>{{lines()[0], LineKind::Refusal}}));
    }
    // No server, no existence check, and both files unchanged.
    EXPECT_EQ(rig.serverCreations(), 0);
    EXPECT_TRUE(files.asked.empty());
    EXPECT_EQ(form.deleteValue, 1);
    EXPECT_EQ(readRows(source, "Kunden"), kundenRows(3));
    EXPECT_EQ(fileBytes(target), targetBefore);
}

// A target made from the source is no easier to read than the source, whatever the umask.
TEST_F(ImportRunWithFiles, TargetCreatedFromTheSourceGetsItsPermissionBits) {
#ifdef _WIN32
    GTEST_SKIP() << "no permission bits on Windows: a new file takes its folder's access list";
#endif
    namespace fs = std::filesystem;
    createVdb(source, {kundenTable()});
    // Owner read/write, then the same plus group read. The target is removed each time so that it
    // is created anew and must copy the bits exactly.
    for (const fs::perms bits :
         {fs::perms::owner_read | fs::perms::owner_write,
          fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read}) {
        fs::remove(target);
        fs::permissions(source, bits);
        runImport();
        EXPECT_EQ(lines().back(), "Import erfolgreich abgeschlossen.");
        EXPECT_EQ(fs::status(target).permissions(), bits);
    }
}

}  // namespace
}  // namespace copytest
