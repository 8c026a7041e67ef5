/*
 * Predicts, without writing to either file, what copying one database into another would refuse,
 * and with data also compares a copy already made value by value. compareCommand first rejects two
 * paths that name the same file, then opens the source read-only and checks the table choice and
 * any map file against it. Only after these checks does it take the short path for a missing
 * target. Otherwise a Comparison is built over both open databases, and run must come before
 * writeResult and anythingRefused, since both read counters that run fills. With data the content
 * comparison follows, and its exit code replaces the prediction's.
 */
#include "vdb/CompareCommand.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <system_error>

#include "copy/SameFile.h"
#include "engine/Database.h"
#include "engine/DbServer.h"
#include "engine/Error.h"
#include "engine/ErrorCodes.h"
#include "engine/Table.h"
#include "engine/Tables.h"
#include "engine/Utf8Path.h"
#include "vdb/CommandError.h"
#include "vdb/CommandLine.h"
#include "vdb/CopyPlatform.h"
#include "vdb/MapCheck.h"
#include "vdb/MapFile.h"
#include "vdb/SchemaFile.h"
#include "vdb/TablePrediction.h"
#include "verify/ContentLines.h"
#include "verify/CopyCheck.h"
#include "verify/FindTable.h"

namespace vdb {

namespace {

using engine::sqlite::FieldType;
using engine::sqlite::Refusal;

// Joins the count with the singular or plural word: counted(1, "Wert", "Werte") gives "1 Wert",
// while 0 or 3 take the plural, as in "3 Werte".
std::string counted(std::int64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// For example position 5 with id "17" gives "Datensatz 5 (ID 17)"; an empty id leaves just
// "Datensatz 5".
std::string placeText(const RecordPlace& place) {
    std::string text = "Datensatz " + std::to_string(place.position);
    if (!place.id.empty()) text += " (ID " + place.id + ")";
    return text;
}

std::string reasonText(const RefusedValues& refused) {
    switch (refused.reason) {
        case Refusal::TooLong:
            return "länger als " + std::to_string(refused.target.size) + " Zeichen";
        case Refusal::OutOfRange:
            // Any field type other than Int16 gets the 32-bit range text.
            return refused.target.type == FieldType::Int16
                       ? "außerhalb von -32768 bis 32767"
                       : "außerhalb von -2147483648 bis 2147483647";
        case Refusal::InvalidText:
            return "kein gültiger Unicode-Text";
        // Every other refusal reason is described by the target field's type name.
        default:
            return "passt nicht zum Feldtyp " + typeName(refused.target.type);
    }
}

// One comparison of an open source with an open target, writing its lines as it goes.
class Comparison {
public:
    // The target schema is read once, here, so a Comparison describes the target as it was at
    // construction. The databases, table choice, map and stream are held by reference and must
    // outlive the object.
    Comparison(engine::Database& source, engine::Database& target,
               const dbcopy::TableChoice& tables, const dbcopy::CopyMap& map, bool deleteTarget,
               std::ostream& out)
        : m_source(source),
          m_target(target),
          m_targetSchema(engine::sqlite::readSchema(target)),
          m_tables(tables),
          m_map(map),
          m_deleteTarget(deleteTarget),
          m_out(out) {}

    void run() {
        if (m_deleteTarget) {
            m_out << "Ziel-DB: " << (m_tables.choosesAll() ? "alle" : "die ausgewählten")
                  << " Tabellen würden vorher geleert.\n";
        }
        // Source tables are visited in the source's own order, and the output lines follow that
        // order.
        const auto sourceTables = m_source.Tables();
        for (std::int32_t position = 0; position < sourceTables->Count(); ++position) {
            compareTable(sourceTables->ItemAt(position));
        }
        // Runs after every source table, so the lines about target-only tables come last.
        listTargetOnlyTables(*sourceTables);
    }

    // Holds only after run; before that both counters are zero.
    bool anythingRefused() const { return m_refusedValues > 0 || m_duplicateKeys > 0; }

    void writeResult() const {
        if (!anythingRefused()) {
            m_out << "Ergebnis: nichts würde abgewiesen.\n";
            return;
        }
        // For example 3 refused values and 1 duplicate give "Ergebnis: 3 Werte würden abgewiesen,
        // 1 Schlüssel wäre doppelt."
        m_out << "Ergebnis: " << counted(m_refusedValues, "Wert würde", "Werte würden")
              << " abgewiesen, " << counted(m_duplicateKeys, "Schlüssel wäre", "Schlüssel wären")
              << " doppelt.\n";
    }

private:
    // Each source table yields one line, ending in one of three ways: not chosen, no matching
    // target table, or the target table it maps to followed by the predicted findings.
    void compareTable(const std::shared_ptr<engine::Table>& source) {
        const std::string name = source->Name();
        if (!m_tables.includes(name)) {
            m_out << "Tabelle " << name << ": nicht ausgewählt.\n";
            return;
        }
        const auto target = dbcopy::findTable(*m_target.Tables(), m_map.targetTable(name));
        if (!target) {
            m_out << "Tabelle " << name << ": in der Ziel-DB nicht vorhanden, wird übersprungen.\n";
            return;
        }
        // The name the target table reports is used both in the line and for the schema lookup.
        const std::string targetName = target->Name();
        m_out << "Tabelle " << name << ": wird in Tabelle " << targetName << " kopiert, "
              << counted(source->RecordCount(), "Datensatz", "Datensätze") << ".\n";
        writeFindings(
            name, predictTable(source, *target, targetSchema(targetName), m_deleteTarget, m_map));
    }

    // A linear search by exact name. A table found through the target's Tables but missing from
    // the schema read at construction ends the command with a CommandError.
    const engine::sqlite::TableSpec& targetSchema(const std::string& name) const {
        for (const auto& table : m_targetSchema.tables) {
            if (table.name == name) return table;
        }
        throw CommandError("Tabelle " + name + " fehlt im Schema der Ziel-DB.");
    }

    // Writes skipped fields first, then refused values, then duplicate keys, adding to the totals
    // that writeResult and anythingRefused read.
    void writeFindings(const std::string& table, const TablePrediction& prediction) {
        for (const std::string& field : prediction.skippedFields) {
            m_out << "Feld " << table << "." << field
                  << ": in der Ziel-DB nicht vorhanden, wird übersprungen.\n";
        }
        for (const RefusedValues& refused : prediction.refused) {
            m_out << "Feld " << table << "." << refused.field << ": "
                  << counted(refused.count, "Wert", "Werte") << " abgewiesen ("
                  << reasonText(refused) << "), erster bei " << placeText(refused.first) << ".\n";
            m_refusedValues += refused.count;
        }
        for (const DuplicateKeys& duplicates : prediction.duplicates) {
            writeDuplicates(table, duplicates);
            // Duplicates within the copied records and target records with an existing key both
            // count: count 2 and inTarget 1 add 3.
            m_duplicateKeys += duplicates.count + duplicates.inTarget;
        }
    }

    // Writes at most two lines, and none when both counts are zero.
    void writeDuplicates(const std::string& table, const DuplicateKeys& duplicates) {
        const std::string index = "Index " + table + "." + duplicates.index + ": ";
        if (duplicates.inTarget > 0) {
            m_out << index << counted(duplicates.inTarget, "Datensatz", "Datensätze")
                  << " der Ziel-DB mit schon vorhandenem Schlüssel (eindeutiger Index).\n";
        }
        if (duplicates.count > 0) {
            m_out << index << counted(duplicates.count, "Schlüssel", "Schlüssel")
                  << " doppelt (eindeutiger Index), erster bei " << placeText(duplicates.first)
                  << ".\n";
        }
    }

    // A target table is listed only when no source table has its name and no map rule copies a
    // table into it.
    void listTargetOnlyTables(engine::Tables& sourceTables) {
        for (const auto& table : m_targetSchema.tables) {
            if (dbcopy::findTable(sourceTables, table.name) || isRenamedTarget(table.name))
                continue;
            // It is reported as emptied only when deleting and all tables are chosen, matching the
            // "alle" notice run writes first.
            const bool emptied = m_deleteTarget && m_tables.choosesAll();
            m_out << "Tabelle " << table.name << ": nur in der Ziel-DB"
                  << (emptied ? ", wird geleert.\n" : ".\n");
        }
    }

    bool isRenamedTarget(const std::string& name) const {
        for (const dbcopy::MapRule& rule : m_map.rules()) {
            if (rule.isTableRule() && rule.targetTable == name) return true;
        }
        return false;
    }

    engine::Database& m_source;
    engine::Database& m_target;
    const engine::sqlite::Schema m_targetSchema;
    const dbcopy::TableChoice& m_tables;
    const dbcopy::CopyMap& m_map;
    const bool m_deleteTarget;
    std::ostream& m_out;
    // Summed over all tables of a run; anythingRefused is true once either counter is above zero.
    std::int64_t m_refusedValues = 0;
    std::int64_t m_duplicateKeys = 0;
};

// The value-by-value comparison of a copy already made, a line per table as it ends.
int compareData(engine::Database& source, engine::Database& target,
                const dbcopy::TableChoice& chosen, const dbcopy::CopyMap& map, std::ostream& out) {
    // Lines are written as the comparison produces them; the exit code is Success only when
    // differingTables counts no differing table.
    NoYield yield;
    const auto tables =
        dbcopy::writeContentComparison(source, target, chosen, map, yield,
                                       [&out](const std::string& line) { out << line << "\n"; });
    return dbcopy::differingTables(tables) == 0 ? exit_code::Success : exit_code::Partial;
}

bool fileExists(const std::string& path) {
    // The error_code overload keeps a failed check from throwing, so an unreadable path counts as
    // absent, the same as a missing file or a directory.
    std::error_code ignored;
    return std::filesystem::is_regular_file(engine::pathFromUtf8(path), ignored);
}

}  // namespace

int compareCommand(const CompareRequest& request, std::ostream& out) {
    // Checked before anything is opened, so the same file is never opened as both source and
    // target.
    if (dbcopy::isSameFile(request.source, request.target)) {
        throw CommandError("Quell- und Zieldatenbank sind dieselbe Datei.");
    }
    const auto source =
        openDatabase(request.source, request.sourceLogin, engine::open_flags::ReadOnly);
    const dbcopy::TableChoice tables = chooseTables(*source, request.tables);
    // With data the target is opened even if the file seems missing, so a missing target fails to
    // open instead of being predicted as created.
    const bool targetExists = request.data || fileExists(request.target);
    // A missing target would be created from the source, so the source is used in its place when
    // the map is checked.
    const auto target = targetExists ? openDatabase(request.target, request.targetLogin,
                                                    engine::open_flags::ReadOnly)
                                     : source;
    // The map is checked before the missing-target case returns, so a bad map file still ends the
    // command.
    const dbcopy::CopyMap map =
        request.mapFile.empty()
            ? dbcopy::CopyMap()
            : checkMap(request.mapFile, readMapFile(request.mapFile), *source, *target);
    if (!targetExists) {
        out << "Ziel-DB " << engine::quoted(request.target)
            << " nicht vorhanden: sie würde aus der Quelle angelegt, kein Wert würde "
               "abgewiesen.\n";
        out << "Ergebnis: nichts würde abgewiesen.\n";
        return exit_code::Success;
    }
    Comparison comparison(*source, *target, tables, map, request.deleteTarget, out);
    comparison.run();
    comparison.writeResult();
    // With data both reports are written, but the exit code comes from the content comparison
    // alone.
    if (request.data) return compareData(*source, *target, tables, map, out);
    return comparison.anythingRefused() ? exit_code::Partial : exit_code::Success;
}

}  // namespace vdb
