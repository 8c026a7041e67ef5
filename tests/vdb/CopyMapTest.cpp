// `vdb copy --map`, `vdb copy --dry-run --map` and `vdb compare --map`: a copy into a newer
// template whose field Kunden.Name1 is now Firma and whose table Adressen is now Kontakte.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FileBytes.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "VdbRun.h"
#include "vdb/Login.h"

namespace {

using engine::Variant;
using engine::sqlite::FieldType;
using engine::sqlite::TableSpec;
using nlohmann::json;
using testing::HasSubstr;
using testing::Not;
using Args = std::vector<std::string>;

// Both fields live in one spec: an Int32 ID and a text field of size 40. So a source and a target
// built from it differ only in the text field's name and in the table's name.
TableSpec table(const std::string& name, const std::string& textField) {
    return {name, "", {{"ID", FieldType::Int32}, {textField, FieldType::Text, 40}}, {}};
}

// The rules are mixed with a comment line, a trailing "# umbenannt" and an empty line. The reports
// below list the rule as "Kunden.Name1 = Kunden.Firma" alone, so that trailing text is not part of
// the rule.
const char* const kMap =
    "# Vorlage 2027\n"
    "Kunden.Name1 = Kunden.Firma   # umbenannt\n"
    "\n"
    "Adressen = Kontakte\n";

class CopyMap : public testing::Test {
protected:
    void SetUp() override {
        // The target has Kunden with Firma instead of Name1, and Kontakte instead of Adressen. It
        // also has Neu, which matches nothing in the source, so compare lists it as only in the
        // target.
        testsupport::createVdb(m_source, {table("Kunden", "Name1"), table("Adressen", "Ort")});
        testsupport::appendRows(
            m_source, "Kunden",
            {{Variant(1), Variant("Meier GmbH")}, {Variant(2), Variant("Schulz KG")}});
        testsupport::appendRows(m_source, "Adressen", {{Variant(7), Variant("Bonn")}});
        testsupport::createVdb(
            m_target, {table("Kunden", "Firma"), table("Kontakte", "Ort"), table("Neu", "Text")});
        vdbtest::writeFile(m_map, kMap);
    }

    vdbtest::RunResult run(const std::string& command, const Args& extra) {
        return vdbtest::runOnPair(command, m_source, m_target, extra);
    }

    // This is declared first, so it is constructed before the paths and lives for the whole test.
    // It gives nullptr for the variable named by vdb::kPasswordVariable.
    vdbtest::ScopedEnv m_noPassword{vdb::kPasswordVariable, nullptr};
    testsupport::TempDir m_dir;
    // This initializer calls m_dir.file, which works only because m_dir is declared above and so
    // is constructed first. Moving these fields above m_dir would use a TempDir not yet built.
    std::string m_source = m_dir.file("alt.vdb");
    std::string m_target = m_dir.file("vorlage.vdb");
    std::string m_map = m_dir.file("umbenannt.txt");
    std::string m_report = m_dir.file("bericht.json");
};

TEST_F(CopyMap, RenamedFieldsAndTablesArriveAndVerifyFindsThemEqual) {
    const auto result = run("copy", {"--map", m_map, "--verify", "--report", m_report});

    // The rows match exactly because only the field name and the table name change, not the types
    // or the values.
    EXPECT_EQ(result.code, 0) << result.out << result.err;
    EXPECT_EQ(testsupport::readRows(m_target, "Kunden"), testsupport::readRows(m_source, "Kunden"));
    EXPECT_EQ(testsupport::readRows(m_target, "Kontakte"),
              testsupport::readRows(m_source, "Adressen"));
    // Nothing may be reported as "übersprungen", so both the renamed field and the renamed table
    // were covered by the map.
    EXPECT_THAT(result.out, Not(HasSubstr("übersprungen")));
    // The verify lines name tables by their source names, Adressen and not Kontakte. A count of 1
    // takes the singular "Datensatz".
    EXPECT_THAT(result.out,
                HasSubstr("Kunden: gleich (2 Datensätze)\nAdressen: gleich (1 Datensatz"));
    EXPECT_THAT(result.out, HasSubstr("\nZuordnung angewandt: Kunden.Name1 = Kunden.Firma\n"
                                      "Zuordnung angewandt: Adressen = Kontakte\n"));
    const json report = json::parse(testsupport::fileBytes(m_report));
    // "used" holds the rules in file order as their bare text, and "unmatched" is an empty array,
    // not absent.
    EXPECT_EQ(report["map"]["used"], json({"Kunden.Name1 = Kunden.Firma", "Adressen = Kontakte"}));
    EXPECT_EQ(report["map"]["unmatched"], json::array());
}

// With --table Kunden only Kunden is copied, so the Adressen rule finds nothing. The run still
// exits 0, Kontakte stays empty, and the rule moves from "used" to "unmatched".
TEST_F(CopyMap, ARuleOfATableNotChosenMatchesNothing) {
    const auto result = run("copy", {"--map", m_map, "--table", "Kunden", "--report", m_report});

    EXPECT_EQ(result.code, 0) << result.out << result.err;
    EXPECT_TRUE(testsupport::readRows(m_target, "Kontakte").empty());
    EXPECT_THAT(result.out, HasSubstr("\nZuordnung ohne Treffer: Adressen = Kontakte\n"));
    const json report = json::parse(testsupport::fileBytes(m_report));
    EXPECT_EQ(report["map"]["used"], json({"Kunden.Name1 = Kunden.Firma"}));
    EXPECT_EQ(report["map"]["unmatched"], json({"Adressen = Kontakte"}));
}

TEST_F(CopyMap, ThePredictionFollowsTheMap) {
    const std::string expected =
        "Tabelle Kunden: wird in Tabelle Kunden kopiert, 2 Datensätze.\n"
        "Tabelle Adressen: wird in Tabelle Kontakte kopiert, 1 Datensatz.\n"
        "Tabelle Neu: nur in der Ziel-DB.\n"
        "Ergebnis: nichts würde abgewiesen.\n";
    // Both commands must print this four-line prediction byte for byte, and both follow the map:
    // Adressen goes to Kontakte, and Neu is only in the target.
    EXPECT_EQ(run("compare", {"--map", m_map}).out, expected);
    EXPECT_EQ(run("copy", {"--map", m_map, "--dry-run"}).out, expected);
}

struct BadMap {
    std::string text;
    // This holds only the tail of the message; the test adds the common prefix with the map's path
    // and the newline.
    std::string error;  // after "Zuordnungsdatei „…“, "
};

// SetUp is inherited from CopyMap, so every case has the same source and target. Each case then
// overwrites the good map with its own text.
class CopyMapRefuses : public CopyMap, public testing::WithParamInterface<BadMap> {};

TEST_P(CopyMapRefuses, TheFileBeforeAnythingIsWritten) {
    vdbtest::writeFile(m_map, GetParam().text);
    const std::string sourceBefore = testsupport::fileBytes(m_source);
    const std::string targetBefore = testsupport::fileBytes(m_target);

    // The same map is run through copy, even with --delete, and through compare. Both must exit 2
    // with one stderr line and no stdout.
    for (const auto& result :
         {run("copy", {"--delete", "--map", m_map}), run("compare", {"--map", m_map})}) {
        EXPECT_EQ(result.code, 2) << result.out;
        EXPECT_EQ(result.err, "vdb: Zuordnungsdatei „" + m_map + "“, " + GetParam().error + "\n");
        EXPECT_EQ(result.out, "");
    }
    // Byte-equal files show that the map is checked before either database is touched.
    EXPECT_EQ(testsupport::fileBytes(m_source), sourceBefore);
    EXPECT_EQ(testsupport::fileBytes(m_target), targetBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyMapRefuses,
    testing::Values(
        BadMap{"Kunden.Name9 = Kunden.Firma\n",
               "Zeile 1: Die Quelle hat kein Feld „Kunden.Name9“."},
        BadMap{"# alt\nRechnungen = Kontakte\n",
               "Zeile 2: Die Quelle hat keine Tabelle „Rechnungen“."},
        BadMap{"Adressen = Anschriften\n", "Zeile 1: Die Ziel-DB hat keine Tabelle „Anschriften“."},
        BadMap{"Kunden.Name1 = Kunden.Firma2\n",
               "Zeile 1: Die Ziel-DB hat kein Feld „Kunden.Firma2“."},
        BadMap{"Kunden.Name1 = Kunden.Firma\nKunden.ID = Kunden.Firma\n",
               "Zeile 2: zweite Regel für das Zielfeld „Kunden.Firma“ (schon in Zeile 1)."},
        BadMap{"Kunden.Name1 = Kunden.ID\n",
               "Zeile 1: Das Quellfeld „Kunden.ID“ ginge ebenfalls in das Zielfeld „Kunden.ID“; "
               "eine eigene Regel für „Kunden.ID“ löst das."},
        BadMap{"Kunden.Name1 = Kontakte.Ort\n",
               "Zeile 1: Die Tabelle „Kunden“ wird in die Tabelle „Kunden“ kopiert, nicht in "
               "„Kontakte“."},
        BadMap{"Kunden.Name1 Kunden.Firma\n",
               "Zeile 1: erwartet „Quelle = Ziel“, z. B. „Kunden.Name1 = Kunden.Firma“."},
        BadMap{"Kunden.Name1 = Kontakte\n",
               "Zeile 1: ein Feld kann nur einem Feld zugeordnet werden, eine Tabelle nur einer "
               "Tabelle."},
        BadMap{"\n\nKunden.N\xFF = Kunden.Firma\n", "Zeile 3: kein gültiger UTF-8-Text."}));

}  // namespace
