/*
 * Checks the vdb command-line program end to end by running it through the shell on files made by
 * its demo command or by the test support. It looks at the program's log and summary lines, its
 * exit codes 0, 1 and 3, its JSON report, and what plain SQLite then finds in the target's
 * catalog. On Windows the whole suite is one skipped test, because each run needs sh's quoting and
 * redirections. The helpers cut captured standard output into lines, a summary row into cells and
 * the log into its index-rebuild part, while plainIndexes reads the target's catalog directly.
 * Each test has its own fixture and with it its own TempDir.
 */
#include <gtest/gtest.h>

#ifdef _WIN32

TEST(VdbCopy, ProgramRunsThroughAPosixShell_NeedsPosixShell) {
    GTEST_SKIP() << "runs vdb through sh with quoting and redirections";
}

#else

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FileBytes.h"
#include "ImportRig.h"
#include "RawSqlite.h"
#include "SampleFiles.h"
#include "StoredRecords.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "VdbProgram.h"
#include "engine/ErrorCodes.h"

namespace reliability {
namespace {

using namespace testsupport;  // the import rig and its sample files

using nlohmann::json;

// The program's output cut at LF: the log lines, then after the first empty line that
// follows "Schließe Zieldatenbank"'s block, the summary.
std::vector<std::string> outputLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    // Text after the last LF is dropped, so a final line only counts if the output ends with LF; a
    // CR before an LF stays part of its line.
    for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1) {
        lines.push_back(text.substr(begin, end - begin));
    }
    return lines;
}

// The words of a line of the summary, its cells.
std::vector<std::string> words(const std::string& line) {
    std::istringstream cells(line);
    std::vector<std::string> result;
    // Splits on any run of whitespace, so a cell with an inner space becomes several words and
    // columns must be counted by position.
    for (std::string cell; cells >> cell;) result.push_back(cell);
    return result;
}

// The lines from "Indizes werden aufgebaut" to the end of the log, before the summary.
std::vector<std::string> rebuildLines(const std::vector<std::string>& lines) {
    // If the rebuild heading is missing, begin is end and the result is empty.
    const auto begin = std::find(lines.begin(), lines.end(), "Indizes werden aufgebaut");
    const auto end = std::find(begin, lines.end(), kSuccessLine);
    // If the success line is found it is kept as the last element; if not, everything from the
    // heading to the end is returned.
    return {begin, end == lines.end() ? end : end + 1};
}

// One index of a file's catalog as plain SQLite sees it: whether the catalog marks it
// suspended, and whether SQLite's query planner uses it for a lookup by its first field.
struct PlainIndex {
    std::string table;
    std::string name;
    bool suspended = false;
    bool usedByPlanner = false;
};

std::vector<PlainIndex> plainIndexes(const std::string& path) {
    std::vector<PlainIndex> indexes;
    // Columns per row: 0 table name, 1 index name, 2 pending flag, 3 index id, 4 table id, 5
    // position of the index's first field (seq 0); an index without a seq-0 field row is not
    // listed.
    const auto catalog = queryRows(
        path,
        "SELECT t.name, i.name, i.pending, i.id, t.id, f.field_position FROM vdb_indexes i "
        "JOIN vdb_tables t ON t.id = i.table_id "
        "JOIN vdb_index_fields f ON f.index_id = i.id AND f.seq = 0 "
        "ORDER BY t.position, i.position");
    for (const auto& row : catalog) {
        std::string plan;
        // For index 7 on table 3 whose first field is at position 2, this asks for the plan of
        // SELECT * FROM data_3 WHERE f2 = 1; the last column of each plan row is its detail text.
        for (const auto& step : queryRows(path, "EXPLAIN QUERY PLAN SELECT * FROM data_" + row[4] +
                                                    " WHERE f" + row[5] + " = 1")) {
            plan += step.back() + "\n";
        }
        // The "(" after the id keeps idx_7 from matching a plan that uses idx_70.
        const bool used = plan.find("INDEX idx_" + row[3] + " (") != std::string::npos;
        // Only the text "1" in the pending column counts as suspended.
        indexes.push_back({row[0], row[1], row[2] == "1", used});
    }
    return indexes;
}

class VdbCopy : public testing::Test {
protected:
    std::string copyArguments(const std::string& source, const std::string& target) {
        return "copy " + shellWord(source) + " " + shellWord(target) + " -p " +
               testsupport::kPassword;
    }

    // Declared before the two paths so it is constructed first, because their initializers call
    // m_dir.file.
    testsupport::TempDir m_dir;
    std::string m_source = m_dir.file("quelle.vdb");
    std::string m_target = m_dir.file("ziel.vdb");
};

TEST_F(VdbCopy, PrintsTheWindowsLinesThenTheSummaryAndReportsEveryTableVerified) {
    const std::string demo = m_dir.file("demo.vdb");
    // A demo source with 1500 records; its password is "demo", not the test support's default.
    ASSERT_EQ(runProgram(m_dir, "demo " + shellWord(demo) + " --records 1500").code, 0);
    const std::string password = "demo";
    ImportRig rig;
    rig.useFiles(demo, m_dir.file("fenster.vdb"));
    rig.form.texts[dbcopy::FormText::txtPassword] = password;
    // The import rig makes the same copy as the window into a separate target; its log lines are
    // what the program must print before its summary.
    const std::vector<std::string> windowLines = rig.run();

    const std::string report = m_dir.file("bericht.json");
    const ProgramRun copy =
        runProgram(m_dir, "copy " + shellWord(demo) + " " + shellWord(m_target) + " -p " +
                              password + " --report " + shellWord(report));
    ASSERT_EQ(copy.code, 0) << copy.out << copy.err;
    const std::vector<std::string> lines = outputLines(copy.out);
    // At least the window's lines, the empty separator and a summary header; ASSERT keeps the
    // indexing below in range.
    ASSERT_GT(lines.size(), windowLines.size() + 2);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + windowLines.size()),
              windowLines);
    EXPECT_EQ(lines[windowLines.size()], "");
    EXPECT_EQ(lines[windowLines.size() + 1].rfind("Tabelle", 0), 0u) << copy.out;
    EXPECT_EQ(lines.back(), "Ergebnis: erfolgreich");

    const json parsed = json::parse(testsupport::fileBytes(report));
    for (const char* key : {"source", "target", "started", "finished", "seconds", "status", "error",
                            "targetCreated", "targetEmptied", "tables", "indexes"}) {
        EXPECT_TRUE(parsed.contains(key)) << key;
    }
    EXPECT_EQ(parsed["status"], "ok");
    EXPECT_TRUE(parsed["error"].is_null());
    EXPECT_EQ(parsed["targetCreated"], true);
    EXPECT_EQ(parsed["target"], m_target);
    ASSERT_FALSE(parsed["tables"].empty());
    for (const json& table : parsed["tables"]) {
        EXPECT_EQ(table["status"], "copied") << table;
        EXPECT_EQ(table["verified"], true) << table;
        // Each table must be complete: copied equals the source's count and the target afterwards
        // holds exactly the copied records.
        EXPECT_EQ(table["copied"], table["sourceRecords"]) << table;
        EXPECT_EQ(table["targetAfter"], table["copied"]) << table;
        for (const char* key :
             {"name", "displayName", "targetBefore", "skippedFields", "error", "seconds"}) {
            EXPECT_TRUE(table.contains(key)) << key;
        }
    }
    ASSERT_FALSE(parsed["indexes"].empty());
    EXPECT_EQ(parsed["indexes"][0]["status"], "ok");
    EXPECT_TRUE(parsed["indexes"][0].contains("seconds"));
}

TEST_F(VdbCopy, RunThatEndsEarlyExitsWithOne) {
    copyGoodSource(m_source);
    const ProgramRun wrongPassword =
        runProgram(m_dir, "copy " + shellWord(m_source) + " " + shellWord(m_target) + " -p falsch");
    // A wrong password ends the run early with exit 1, and the summary line names the error.
    EXPECT_EQ(wrongPassword.code, 1);
    EXPECT_NE(wrongPassword.out.find("Ergebnis: fehlgeschlagen (Fehler 0x80041003"),
              std::string::npos)
        << wrongPassword.out;

    // A source file that does not exist also exits with 1.
    EXPECT_EQ(runProgram(m_dir, copyArguments(m_dir.file("fehlt.vdb"), m_target)).code, 1);
    const ProgramRun same = runProgram(m_dir, copyArguments(m_source, m_source));
    EXPECT_EQ(same.code, 1);
    // rfind at 0 checks that the message starts the output, before any log line.
    EXPECT_EQ(same.out.rfind("Quell- und Zieldatenbank sind dieselbe Datei.", 0), 0u) << same.out;
}

TEST_F(VdbCopy, ValueTheTargetRefusesExitsWithThreeAndCopiesTheRest) {
    copyGoodSource(m_source);
    // Record 9's name is longer than the 8 characters the target's Kunden name field allows below,
    // so the target refuses that value.
    testsupport::appendRows(m_source, "Kunden",
                            {{engine::Variant(9), engine::Variant("Ein viel "
                                                                  "zu langer "
                                                                  "Name")}});
    auto narrow = kundenTable();
    narrow.fields[1].size = 8;
    // The target gets both tables, Kunden with the narrowed name field.
    testsupport::createVdb(m_target, {narrow, termineTable()});

    const ProgramRun copy =
        runProgram(m_dir, copyArguments(m_source, m_target) + " --quiet --report " +
                              shellWord(m_dir.file("bericht.json")));
    EXPECT_EQ(copy.code, 3) << copy.out << copy.err;
    const std::vector<std::string> lines = outputLines(copy.out);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("Fehler 0x", 0), 0u) << copy.out;  // --quiet: errors only
    EXPECT_EQ(lines[1].rfind("Err.Description: ", 0), 0u) << copy.out;
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines.back(), "Ergebnis: teilweise");
    // Termine still holds both of its records: the refused value ends only the Kunden table.
    EXPECT_EQ(storedRecords(m_target).at("Termine").size(), 2u);
    const std::size_t kundenStored = storedRecords(m_target).at("Kunden").size();
    EXPECT_EQ(kundenStored, 3u) << "the records before the refused one are kept";

    const json report = json::parse(testsupport::fileBytes(m_dir.file("bericht.json")));
    EXPECT_EQ(report["status"], "partial");
    EXPECT_EQ(report["tables"][0]["status"], "failed");
    EXPECT_FALSE(report["tables"][0]["error"].is_null());
    EXPECT_EQ(report["tables"][1]["status"], "copied");
    EXPECT_EQ(report["tables"][1]["verified"], true);

    // The failed table's "Kopiert" is what this run brought into the target, in both places.
    const json& kunden = report["tables"][0];
    // The report's copied count equals what is stored and equals targetAfter minus targetBefore.
    EXPECT_EQ(kunden["copied"], kundenStored) << kunden;
    EXPECT_EQ(kunden["copied"],
              kunden["targetAfter"].get<int>() - kunden["targetBefore"].get<int>())
        << kunden;
    // The prefix "Kunden " with its space matches the Kunden row only, not a table whose name
    // merely begins with Kunden.
    const auto row = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("Kunden ", 0) == 0;
    });
    ASSERT_NE(row, lines.end()) << copy.out;
    const std::vector<std::string> cells = words(*row);  // Tabelle Quelle Kopiert vorher nachher
    ASSERT_GE(cells.size(), 5u) << *row;
    // Cell 2 is Kopiert and cell 4 is nachher; both must equal the records stored for Kunden.
    EXPECT_EQ(cells[2], std::to_string(kundenStored)) << *row;
    EXPECT_EQ(cells[4], std::to_string(kundenStored)) << *row;
}

TEST_F(VdbCopy, LogFileThatCannotBeWrittenIsSaidOnceAndChangesNothing) {
    copyGoodSource(m_source);
    // The log file's folder does not exist, so the log cannot be opened; the copy must still
    // succeed with exit 0.
    const ProgramRun copy = runProgram(m_dir, copyArguments(m_source, m_target) + " --log " +
                                                  shellWord(m_dir.file("fehlt/lauf.log")));
    EXPECT_EQ(copy.code, 0) << copy.err;
    EXPECT_NE(copy.out.find(kSuccessLine), std::string::npos);
    EXPECT_EQ(copy.err.rfind("vdb: Die Protokolldatei ", 0), 0u) << copy.err;
    // The only LF is the last character, so stderr holds exactly one line.
    EXPECT_EQ(copy.err.find('\n'), copy.err.size() - 1) << copy.err;  // one line
}

// The README's own example: a second copy into the same target without --delete brings every
// record a second time, so the demo's unique indexes (Kunden "ID", Kontakte "Kontaktnummer",
// Produkte "Artikelnummer") cannot be rebuilt. Only they stay suspended; the run goes on with
// every later index and ends as after a failed table copy.
TEST_F(VdbCopy, SecondCopyWithoutDeleteSuspendsOnlyTheIndexesWithDoubledKeys) {
    const std::string demo = m_dir.file("q.vdb");
    ASSERT_EQ(runProgram(m_dir, "demo " + shellWord(demo) + " --records 3000").code, 0);
    const std::string copy = "copy " + shellWord(demo) + " " + shellWord(m_target) + " -p demo";
    // The first copy creates and fills the target; the same command line run again adds every
    // record a second time.
    const ProgramRun first = runProgram(m_dir, copy);
    ASSERT_EQ(first.code, 0) << first.out;
    const std::string report = m_dir.file("bericht.json");
    const ProgramRun second = runProgram(m_dir, copy + " --report " + shellWord(report));
    EXPECT_EQ(second.code, 3) << second.out;
    // Pairs of table and index name as the report and catalog give them; the log lines below name
    // the indexes by their display names instead.
    const std::set<std::pair<std::string, std::string> > doubled = {
        {"Kunden", "ID"}, {"Kontakte", "KontaktNr"}, {"Produkte", "ID"}};

    // Each failed index's line is followed by the two error report lines; without them the
    // lines are those of the first run.
    std::vector<std::string> lines = rebuildLines(outputLines(second.out));
    for (const char* failedLine :
         {"Tabelle Kunden, Index ID", "Tabelle Kontakte, Index Kontaktnummer",
          "Tabelle Produkte, Index Artikelnummer"}) {
        // Each pass finds the line afresh, since the erase of the previous pass moves later
        // elements.
        const auto failed = std::find(lines.begin(), lines.end(), failedLine);
        // Both error lines must exist after the failed index's line.
        ASSERT_LT(failed + 2, lines.end()) << second.out;
        EXPECT_EQ(*(failed + 1), errorLine(engine::codes::DuplicateKey)) << failedLine;
        EXPECT_EQ((failed + 2)->rfind("Err.Description: Der eindeutige Index ", 0), 0u)
            << *(failed + 2);
        lines.erase(failed + 1, failed + 3);
    }
    // With the error lines removed, the second run's rebuild part must equal the first run's,
    // index for index.
    EXPECT_EQ(lines, rebuildLines(outputLines(first.out)));

    const json parsed = json::parse(testsupport::fileBytes(report));
    EXPECT_EQ(parsed["status"], "partial");
    // Five indexes in all: the three with doubled keys fail and the other two rebuild.
    ASSERT_EQ(parsed["indexes"].size(), 5u);
    for (const json& index : parsed["indexes"]) {
        const bool failed = doubled.count({index["table"], index["name"]}) > 0;
        EXPECT_EQ(index["status"], failed ? "failed" : "ok") << index;
    }

    const std::vector<PlainIndex> indexes = plainIndexes(m_target);
    ASSERT_EQ(indexes.size(), 5u);
    for (const PlainIndex& index : indexes) {
        const bool failed = doubled.count({index.table, index.name}) > 0;
        EXPECT_EQ(index.suspended, failed) << index.table << " " << index.name;
        // A suspended index must be one the planner does not pick for a lookup by its first field,
        // and each rebuilt one must be picked.
        EXPECT_EQ(index.usedByPlanner, !failed) << index.table << " " << index.name;
    }

    const ProgramRun info = runProgram(m_dir, "info " + shellWord(m_target) + " -p demo");
    // info on a file with suspended indexes exits with 3.
    EXPECT_EQ(info.code, 3) << info.out << info.err;
    std::vector<std::string> marked;
    for (const std::string& line : outputLines(info.out)) {
        if (line.find("ausgesetzt – Neuaufbau nötig") != std::string::npos) marked.push_back(line);
    }
    EXPECT_EQ(marked, (std::vector<std::string>{
                          "    ID „ID“: ID (eindeutig), ausgesetzt – Neuaufbau nötig",
                          "    KontaktNr „Kontaktnummer“: KontaktNr (eindeutig), ausgesetzt – "
                          "Neuaufbau nötig",
                          "    ID „Artikelnummer“: ArtikelNr (eindeutig), ausgesetzt – Neuaufbau "
                          "nötig"}));

    // The Kunden table's storage name data_<id> is read from the catalog before repair runs.
    const std::string countKunden =
        "SELECT count(*) FROM data_" +
        queryRows(m_target, "SELECT id FROM vdb_tables WHERE name = 'Kunden'").at(0).at(0);
    const ProgramRun repair = runProgram(m_dir, "repair " + shellWord(m_target) + " -p demo");
    // Repair cannot rebuild the unique ID index while keys 1, 2 and 3 occur twice, so it exits
    // with 3.
    EXPECT_EQ(repair.code, 3) << repair.out << repair.err;
    EXPECT_NE(repair.out.find("der Tabelle „Kunden“ kann nicht aufgebaut werden, weil Schlüssel "
                              "mehrfach vorkommen: (1), (2), (3)"),
              std::string::npos)
        << repair.out;
    EXPECT_NE(repair.out.find("Integritätsprüfung: ok"), std::string::npos) << repair.out;
    // Repair keeps every record: 6000 rows, twice the demo's 3000.
    EXPECT_EQ(queryRows(m_target, countKunden).at(0).at(0), "6000");

    // With --delete the third copy leaves no doubled keys, so repair can rebuild every index and
    // exit 0.
    ASSERT_EQ(runProgram(m_dir, copy + " --delete").code, 0);
    const ProgramRun mended = runProgram(m_dir, "repair " + shellWord(m_target) + " -p demo");
    EXPECT_EQ(mended.code, 0) << mended.out << mended.err;
}

}  // namespace
}  // namespace reliability

#endif
