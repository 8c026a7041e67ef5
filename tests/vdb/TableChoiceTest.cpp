// `vdb copy`, `vdb copy --dry-run` and `vdb compare` with --table and --exclude-table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FileBytes.h"
#include "SampleFiles.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "VdbRun.h"
#include "vdb/Login.h"

namespace {

using nlohmann::json;
using testing::HasSubstr;
using testing::Not;
using Args = std::vector<std::string>;

// The source holds 3 Kunden and 2 Termine; the target is a full copy of it, so a table that is
// copied again without being emptied doubles.
class TableChoice : public testing::Test {
protected:
    // copyGoodSource writes the source with 3 Kunden and 2 Termine. The first copy into the
    // not-yet-existing target then makes the target a full copy.
    void SetUp() override {
        testsupport::copyGoodSource(m_source);
        ASSERT_EQ(copy({}).code, 0);
    }

    vdbtest::RunResult copy(const Args& extra) {
        Args args = {"copy", m_source, m_target, "-p", testsupport::kPassword};
        args.insert(args.end(), extra.begin(), extra.end());
        return vdbtest::runVdb(args);
    }

    std::size_t count(const std::string& table) const {
        return testsupport::readRows(m_target, table).size();
    }

    // Declared first, so VDB_PASSWORD stays removed for the whole test and only -p supplies the
    // password. m_dir is declared before the paths that are built from it.
    vdbtest::ScopedEnv m_noPassword{vdb::kPasswordVariable, nullptr};
    testsupport::TempDir m_dir;
    std::string m_source = m_dir.file("quelle.vdb");
    std::string m_target = m_dir.file("ziel.vdb");
    std::string m_report = m_dir.file("bericht.json");
};

TEST_F(TableChoice, DeleteEmptiesOnlyTheChosenTableAndTheOtherIsOnlyInTheSummary) {
    // The name as the engine finds it: case does not matter.
    const auto result = copy({"--delete", "--table", "kunden", "--report", m_report});

    EXPECT_EQ(result.code, 0) << result.out << result.err;
    // Kunden was emptied and copied again, so it has 3 records, not 6. Termine was not copied, so
    // it still has 2, not 4.
    EXPECT_EQ(count("Kunden"), 3u);
    EXPECT_EQ(count("Termine"), 2u);
    // The log is everything before the summary table, which starts after a blank line with
    // Tabelle.
    const std::string log = result.out.substr(0, result.out.find("\n\nTabelle "));
    EXPECT_THAT(log, HasSubstr("Kunden: 3 Datensätze exportiert.\n"));
    EXPECT_THAT(log, Not(HasSubstr("Exportvorgang für Tabelle Termine")));
    // The summary still lists Termine, with dashes for its counts and the reason nicht ausgewählt.
    EXPECT_THAT(result.out,
                testing::ContainsRegex("\nTermine +- +- +- +- +nein +nicht ausgewählt "));
    const json report = json::parse(testsupport::fileBytes(m_report));
    EXPECT_EQ(report["status"], "ok");
    EXPECT_EQ(report["tables"][0]["status"], "copied");
    EXPECT_EQ(report["tables"][1]["name"], "Termine");
    EXPECT_EQ(report["tables"][1]["status"], "not selected");
}

TEST_F(TableChoice, ExcludedTablesKeepEveryRecordAndVerifyComparesOnlyTheOthers) {
    const auto result = copy({"--delete", "--exclude-table", "Kunden", "--verify"});

    EXPECT_EQ(result.code, 0) << result.out << result.err;
    // Kunden is left out of both emptying and copying, so it keeps 3. Termine is emptied and
    // copied again, so it has 2 rather than 4.
    EXPECT_EQ(count("Kunden"), 3u);
    EXPECT_EQ(count("Termine"), 2u);
    EXPECT_THAT(result.out, HasSubstr("Termine: gleich (2 Datensätze)"));
    // --verify compares Termine only, so no line reports Kunden.
    EXPECT_THAT(result.out, Not(HasSubstr("Kunden: gleich")));
}

TEST_F(TableChoice, AnUnknownNameIsAUsageErrorAndNoFileIsWritten) {
    const std::string before = testsupport::fileBytes(m_target);
    const std::string created = m_dir.file("neu.vdb");
    // Each of the three runs names Rechnungen, which the source lacks: as --table, as
    // --exclude-table, and as a compare --table. All must stop before writing anything.
    const auto unknown = copy({"--delete", "--table", "Kunden", "--table", "Rechnungen"});
    const auto intoNew = vdbtest::runVdb(
        {"copy", m_source, created, "-p", testsupport::kPassword, "--exclude-table", "Rechnungen"});
    const auto predicted = vdbtest::runVdb(
        {"compare", m_source, m_target, "-p", testsupport::kPassword, "--table", "Rechnungen"});

    for (const auto& result : {unknown, intoNew, predicted}) {
        EXPECT_EQ(result.code, 2) << result.out;
        EXPECT_EQ(result.err, "vdb: Die Quelle hat keine Tabelle „Rechnungen“.\n");
        EXPECT_EQ(result.out, "");
    }
    // The existing target is unchanged, and the copy to a new path never created its file.
    EXPECT_EQ(testsupport::fileBytes(m_target), before);
    EXPECT_FALSE(std::filesystem::exists(created));
}

TEST_F(TableChoice, TheDryRunAndCompareFollowTheChoice) {
    const Args options = {"--delete", "--table", "Termine"};
    Args compare = {"compare", m_source, m_target, "-p", testsupport::kPassword};
    compare.insert(compare.end(), options.begin(), options.end());
    Args dryRun = options;
    dryRun.push_back("--dry-run");

    // compare with the copy's options and copy --dry-run must print the same prediction, word for
    // word.
    for (const auto& result : {vdbtest::runVdb(compare), copy(dryRun)}) {
        EXPECT_EQ(result.code, 0) << result.out;
        EXPECT_EQ(result.out,
                  "Ziel-DB: die ausgewählten Tabellen würden vorher geleert.\n"
                  "Tabelle Kunden: nicht ausgewählt.\n"
                  "Tabelle Termine: wird in Tabelle Termine kopiert, 2 Datensätze.\n"
                  "Ergebnis: nichts würde abgewiesen.\n");
    }
}

}  // namespace
