// `vdb copy --rejects` and `vdb import --rejects`: records the target refuses are kept in a CSV
// file and the copy goes on. The upgrade into a newer template made by `vdb create`, whose field
// Kunden.Name1 is now Firma (and narrower), whose table Adressen is now Kontakte, and which has a
// new table Neu.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "FileBytes.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "VdbRun.h"
#include "vdb/CsvReader.h"
#include "vdb/Login.h"
#include "vdb/PrivateFile.h"

namespace {

using engine::Variant;
using engine::sqlite::FieldType;
using engine::sqlite::TableSpec;
using nlohmann::json;
using testing::HasSubstr;
using testing::Not;
using Args = std::vector<std::string>;
using Cells = std::vector<vdb::CsvReader::Cell>;

// The target's Firma is only 12 characters wide, against 40 in the source, so longer names are
// refused. ADMIN/geheim is the login that the later import uses.
const char* const kTemplate = R"({
  "users": [{"name": "ADMIN", "password": "geheim"}],
  "tables": [{"name": "Kunden", "fields": [{"name": "ID", "type": "int32"},
                                           {"name": "Firma", "type": "text", "size": 12}],
              "indexes": [{"name": "ID", "fields": ["ID"], "unique": true}]},
             {"name": "Kontakte", "fields": [{"name": "ID", "type": "int32"},
                                             {"name": "Ort", "type": "text", "size": 40}]},
             {"name": "Neu", "fields": [{"name": "Text", "type": "text", "size": 40}]}]
})";

const char* const kMap = "Kunden.Name1 = Kunden.Firma\nAdressen = Kontakte\n";

// Both source tables get a 40-wide text field, so every name fits the source and only the narrower
// Firma refuses some.
TableSpec table(const std::string& name, const std::string& textField) {
    return {name, "", {{"ID", FieldType::Int32}, {textField, FieldType::Text, 40}}, {}};
}

// Every record of a CSV file, the header first.
std::vector<Cells> readCsv(const std::string& path) {
    std::vector<Cells> records;
    // The record number passed to the callback is ignored. Records are kept in read order, so
    // index 0 is the header.
    vdb::CsvReader::read(testsupport::fileBytes(path),
                         [&](std::int64_t, const Cells& record) { records.push_back(record); });
    return records;
}

class CopyRejects : public testing::Test {
protected:
    void SetUp() override {
        // Only the source is built directly. The target comes from running vdb create on the
        // template, so it has the ADMIN user and the unique ID index.
        testsupport::createVdb(m_source, {table("Kunden", "Name1"), table("Adressen", "Ort")});
        testsupport::appendRows(m_source, "Adressen", {{Variant(7), Variant("Bonn")}});
        vdbtest::writeFile(m_dir.file("vorlage.json"), kTemplate);
        const auto created =
            vdbtest::runVdb({"create", m_target, "--schema", m_dir.file("vorlage.json")});
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // target that was never created.
        ASSERT_EQ(created.code, 0) << created.err;
        vdbtest::writeFile(m_map, kMap);
    }

    // Kunden with the names given, IDs from 1.
    void fillKunden(const std::vector<std::string>& names) {
        std::vector<testsupport::Row> rows;
        for (const std::string& name : names) {
            // The ID is rows.size()+1, taken before the push, so names {"A","B"} get IDs 1 and 2.
            // The cast makes the Variant hold an int32, like the ID field.
            rows.push_back({Variant(static_cast<std::int32_t>(rows.size() + 1)), Variant(name)});
        }
        testsupport::appendRows(m_source, "Kunden", rows);
    }

    vdbtest::RunResult run(const std::string& command, const Args& extra) {
        return vdbtest::runOnPair(command, m_source, m_target, extra);
    }

    vdbtest::ScopedEnv m_noPassword{vdb::kPasswordVariable, nullptr};
    testsupport::TempDir m_dir;
    std::string m_source = m_dir.file("alt.vdb");
    std::string m_target = m_dir.file("vorlage.vdb");
    std::string m_map = m_dir.file("umbenannt.txt");
    // --rejects is given m_rejects, but the Kunden refusals are expected under the table name
    // inserted before the extension: abgewiesen.csv becomes abgewiesen.Kunden.csv.
    std::string m_rejects = m_dir.file("abgewiesen.csv");
    std::string m_kundenRejects = m_dir.file("abgewiesen.Kunden.csv");
    std::string m_report = m_dir.file("bericht.json");
};

TEST_F(CopyRejects, TheUpgradeCopiesWhatFitsKeepsTheRestAndLoadsItOnceMended) {
    // Record 2 ("Schulz & Söhne KG", 17 characters) and record 4 ("Aktiengesellschaft", 18) exceed
    // 12. Records 1, 3 and 5 fit.
    fillKunden({"Meier GmbH", "Schulz & Söhne KG", "Lang", "Aktiengesellschaft", "Kurz"});
    // compare runs first, so its prediction is taken against the target while it is still empty.
    const auto predicted = run("compare", {"--map", m_map});

    const auto result =
        run("copy", {"--map", m_map, "--rejects", m_rejects, "--verify", "--report", m_report});

    // Exit 3 goes together with the report status "partial" checked below.
    EXPECT_EQ(result.code, 3) << result.out << result.err;
    EXPECT_EQ(testsupport::readRows(m_target, "Kunden"),
              (std::vector<testsupport::Row>{{Variant(1), Variant("Meier GmbH")},
                                             {Variant(3), Variant("Lang")},
                                             {Variant(5), Variant("Kurz")}}));
    EXPECT_EQ(testsupport::readRows(m_target, "Kontakte"),
              testsupport::readRows(m_source, "Adressen"));
    // The refused records: in the file with the source's values under the target's field names.
    const std::vector<Cells> refused = readCsv(m_kundenRejects);
    ASSERT_EQ(refused.size(), 3u);
    // Four fixed columns come first, then the target's field names: Firma, not Name1.
    EXPECT_EQ(refused[0], (Cells{"Tabelle", "Nr.", "Fehler", "Meldung", "ID", "Firma"}));
    // Nr. is the record's number in the source table, so the refused records are 2 and 4.
    EXPECT_EQ(refused[1][1], "2");
    EXPECT_EQ(refused[2][1], "4");
    for (const Cells& record : {refused[1], refused[2]}) {
        EXPECT_EQ(record[0], "Kunden");
        // Both refusals carry the same code. Each row's Meldung must also appear in the log under
        // that code.
        EXPECT_EQ(record[2], "0x80041010");
        EXPECT_THAT(result.out,
                    HasSubstr("Fehler 0x80041010\nErr.Description: " + *record[3] + "\n"));
    }
    // The refused values are stored whole, as in the source, not cut down to 12 characters.
    EXPECT_EQ(Cells(refused[1].begin() + 4, refused[1].end()), (Cells{"2", "Schulz & Söhne KG"}));
    EXPECT_EQ(Cells(refused[2].begin() + 4, refused[2].end()), (Cells{"4", "Aktiengesellschaft"}));
    // The owner-only check runs only where keepsOwnerOnlyFiles reports that the directory can keep
    // such file access.
    if (vdbtest::keepsOwnerOnlyFiles(m_dir)) {
        EXPECT_EQ(vdb::fileAccessOf(m_kundenRejects), vdb::FileAccess::OwnerOnly);
    }
    // The log, the check after the run, the summary and the report.
    EXPECT_THAT(result.out, HasSubstr("\n0 weitere abgewiesene Datensätze in " + m_kundenRejects +
                                      "\nKunden: 3 Datensätze exportiert.\n"));
    // Verify finds Kunden equal over the 3 copied records. It also names the refused count and the
    // first refused record, with its ID.
    EXPECT_THAT(result.out,
                HasSubstr("\nKunden: gleich (3 Datensätze); 2 Datensätze abgewiesen, zuerst Nr. 2 "
                          "(ID 2)\nAdressen: gleich (1 Datensatz)\n"));
    EXPECT_THAT(result.out, HasSubstr("Prüfung abgeschlossen: alles gleich."));
    EXPECT_THAT(result.out, HasSubstr("  Kopiert  Abgewiesen  Ziel vorher  "));
    EXPECT_THAT(result.out, HasSubstr("\nErgebnis: teilweise\n"));
    const json report = json::parse(testsupport::fileBytes(m_report));
    EXPECT_EQ(report["status"], "partial");
    // The tables appear in source order, so index 0 is Kunden and index 1 is Adressen. rejectsFile
    // is null for a table with no refusals.
    EXPECT_EQ(report["tables"][0]["rejected"], 2);
    EXPECT_EQ(report["tables"][0]["rejectsFile"], m_kundenRejects);
    EXPECT_EQ(report["tables"][0]["content"], "equal");
    EXPECT_EQ(report["tables"][1]["rejected"], 0);
    EXPECT_EQ(report["tables"][1]["rejectsFile"], nullptr);
    // What vdb compare predicted: those two records, the first of them Nr. 2.
    EXPECT_EQ(predicted.code, 3);
    // The prediction names the source field Name1 and the 12-character limit. It finds the same
    // two records as the real copy.
    EXPECT_THAT(predicted.out, HasSubstr("Feld Kunden.Name1: 2 Werte abgewiesen (länger als 12 "
                                         "Zeichen), erster bei Datensatz 2 (ID 2).\n"));

    // Mended, the file loads into the target as it is.
    std::string mended = testsupport::fileBytes(m_kundenRejects);
    // The replacements are "Schulz KG" and "Aktien AG", 9 characters each, so both now fit the
    // 12-character Firma.
    for (const auto& [tooLong, fits] :
         {std::pair<std::string, std::string>{"Schulz & Söhne KG", "Schulz KG"},
          {"Aktiengesellschaft", "Aktien AG"}}) {
        mended.replace(mended.rfind(tooLong), tooLong.size(), fits);  // the value, not the message
    }
    vdbtest::writeFile(m_kundenRejects, mended);
    // The mended file goes to import with its four leading columns left in place. Its 2 records
    // join the 3 already there, making 5.
    const auto imported =
        vdbtest::runVdb({"import", m_target, "Kunden", m_kundenRejects, "-p", "geheim"});
    EXPECT_EQ(imported.code, 0) << imported.err;
    EXPECT_EQ(imported.out, "2 Datensätze in Tabelle „Kunden“ importiert.\n");
    EXPECT_EQ(testsupport::readRows(m_target, "Kunden").size(), 5u);
}

TEST_F(CopyRejects, TheLogShowsTenRefusalsAndCountsTheOthersInOneLineAlsoWhenQuiet) {
    // All 13 names are too long, so every record is refused.
    fillKunden(std::vector<std::string>(13, "Viel zu lang für Firma"));

    const auto result = run("copy", {"--map", m_map, "--rejects", m_rejects, "--quiet"});

    EXPECT_EQ(result.code, 3) << result.out << result.err;
    // --quiet drops the "Exportvorgang" lines but not the refusal reports.
    EXPECT_THAT(result.out, Not(HasSubstr("Exportvorgang")));
    std::size_t reports = 0;
    // Each search starts at at+1, so every occurrence is counted once and the loop ends at npos.
    for (std::size_t at = result.out.find("Fehler 0x80041010\n"); at != std::string::npos;
         at = result.out.find("Fehler 0x80041010\n", at + 1)) {
        ++reports;
    }
    // Only the first ten refusals are reported in full. The other 3 are counted in the single line
    // checked next.
    EXPECT_EQ(reports, 10u);
    EXPECT_THAT(result.out,
                HasSubstr("\n3 weitere abgewiesene Datensätze in " + m_kundenRejects + "\n\n"));
    // The file still holds every refusal: the header plus 13 records, 14 in all.
    EXPECT_EQ(readCsv(m_kundenRejects).size(), 14u);
}

TEST_F(CopyRejects, AFileThatCannotBeWrittenStillEndsTheTable) {
    fillKunden({"Meier GmbH", "Schulz & Söhne KG", "Lang"});

    // The directory "fehlt" is never created, so the rejects file cannot be written.
    const auto result =
        run("copy", {"--map", m_map, "--rejects", m_dir.file("fehlt/abgewiesen.csv")});

    EXPECT_EQ(result.code, 3) << result.out << result.err;
    // The log shows an error code other than the one for a refused record.
    EXPECT_THAT(result.out, HasSubstr("Fehler 0x80041020\n"));
    // Without a written file, the export summary line for Kunden is missing.
    EXPECT_THAT(result.out, Not(HasSubstr("Kunden: 1 Datensätze exportiert.")));
    // The one fitting record, "Meier GmbH", stays in the target. Kontakte is still copied, so the
    // run goes on to the next table.
    EXPECT_EQ(testsupport::readRows(m_target, "Kunden").size(), 1u);
    EXPECT_EQ(testsupport::readRows(m_target, "Kontakte").size(), 1u);
}

TEST(ImportRejects, KeepsGoingPastRefusedLinesAndNamesThemByLine) {
    vdbtest::ScopedEnv noPassword{vdb::kPasswordVariable, nullptr};
    testsupport::TempDir dir;
    const std::string file = dir.file("kunden.vdb");
    vdbtest::createKunden(dir, file);
    const std::string csv = dir.file("neu.csv");
    const std::string rejects = dir.file("abgewiesen.csv");
    vdbtest::writeFile(csv,
                       "ID,Name,Stufe\r\n1,\"Anna\",1\r\n2,\"Bert\",\"hoch\"\r\n3,\"Cora\",2\r\n"
                       "1,\"Dora\",3\r\n");

    const auto result = vdbtest::runVdb(
        {"import", file, "Kunden", csv, "--rejects", rejects, "-p", testsupport::kPassword});

    EXPECT_EQ(result.code, 3) << result.err;
    // Import reports its refusals in one line with the rejects path, not the ten-plus-count form
    // used by copy.
    EXPECT_EQ(result.out,
              "2 Datensätze in Tabelle „Kunden“ importiert.\n"
              "2 abgewiesene Datensätze in " +
                  rejects + "\n");
    ASSERT_EQ(testsupport::readRows(file, "Kunden").size(), 2u);
    const std::vector<Cells> refused = readCsv(rejects);
    ASSERT_EQ(refused.size(), 3u);
    EXPECT_EQ(refused[0], (Cells{"Tabelle", "Nr.", "Fehler", "Meldung", "ID", "Name", "Stufe"}));
    // Nr. is the CSV line number here, and the two refusals carry different codes.
    EXPECT_EQ(Cells(refused[1].begin(), refused[1].begin() + 3),
              (Cells{"Kunden", "3", "0x80041010"}));
    EXPECT_EQ(Cells(refused[1].begin() + 4, refused[1].end()), (Cells{"2", "Bert", "hoch"}));
    EXPECT_EQ(Cells(refused[2].begin(), refused[2].begin() + 3),
              (Cells{"Kunden", "5", "0x80041013"}));
}

}  // namespace
