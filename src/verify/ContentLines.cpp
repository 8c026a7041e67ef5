/*
 * Builds the German lines of a value-by-value comparison: one head line, per table the lines for
 * fields only one side has followed by a single result line, one total line, and an abort line.
 * records() gives the singular or plural count that the other builders share. resultText chooses
 * its wording from the table's Result, and refusedText adds a refused part only when the table
 * refused records.
 */
#include "verify/ContentLines.h"

#include <algorithm>

namespace dbcopy {

namespace {

// A count of 1 gives "1 Datensatz", while 0 and 2 give "0 Datensätze" and "2 Datensätze".
std::string records(std::int64_t count) {
    return std::to_string(count) + (count == 1 ? " Datensatz" : " Datensätze");
}

std::string differenceText(const TableContent& table) {
    std::string text = "abweichend – " + records(table.differing);
    // Without a recorded first difference only the count is shown, e.g. "abweichend – 2
    // Datensätze".
    if (!table.first) return text;
    const ContentDifference& first = *table.first;
    text += ", zuerst Nr. " + std::to_string(first.position);
    // The ID part is left out when the source has no ID field, so the line goes straight from the
    // position to the field.
    if (!first.id.empty()) text += " (ID " + first.id + ")";
    return text + ", Feld " + first.field + ": " + first.targetValue + " statt " +
           first.sourceValue;
}

std::string resultText(const TableContent& table) {
    switch (table.result) {
        case TableContent::Result::Equal:
            return "gleich (" + records(table.compared) + ")";
        case TableContent::Result::Different:
            return differenceText(table);
        case TableContent::Result::Missing:
            return "fehlt – " + records(table.missing) + " weniger in der Ziel-DB";
        case TableContent::Result::Skipped:
            // Skipped, and any value this switch does not list, falls through to the shared text
            // below.
            break;
    }
    return "übersprungen (in der Ziel-DB nicht vorhanden)";
}

// "; 2 Datensätze abgewiesen, zuerst Nr. 17 (ID 4711)" for a table that refused records.
std::string refusedText(const TableContent& table) {
    // An empty string here lets the result line end with no refused part.
    if (table.refused == 0) return {};
    std::string text = "; " + records(table.refused) + " abgewiesen";
    if (!table.firstRefused) return text;
    text += ", zuerst Nr. " + std::to_string(table.firstRefused->position);
    if (!table.firstRefused->id.empty()) text += " (ID " + table.firstRefused->id + ")";
    return text;
}

}  // namespace

std::string contentHeadLine() {
    return "Prüfe Kopie Wert für Wert";
}

std::vector<std::string> contentTableLines(const TableContent& table) {
    std::vector<std::string> lines;
    for (const std::string& field : table.sourceOnlyFields) {
        lines.push_back(table.displayName + ": Feld " + field +
                        " nur in der Quelle, nicht verglichen.");
    }
    for (const std::string& field : table.targetOnlyFields) {
        lines.push_back(table.displayName + ": Feld " + field +
                        " nur in der Ziel-DB, nicht verglichen.");
    }
    // The result line is always the last line of a table, after the source-only field lines and
    // then the target-only ones.
    lines.push_back(table.displayName + ": " + resultText(table) + refusedText(table));
    return lines;
}

std::int64_t differingTables(const std::vector<TableContent>& tables) {
    // Equal and Skipped are not counted; for results Equal, Missing and Skipped the count is 1.
    return std::count_if(tables.begin(), tables.end(), [](const TableContent& table) {
        return table.result == TableContent::Result::Different ||
               table.result == TableContent::Result::Missing;
    });
}

std::string contentTotalLine(const std::vector<TableContent>& tables) {
    const std::int64_t differing = differingTables(tables);
    // An empty result list also counts as "alles gleich".
    if (differing == 0) return "Prüfung abgeschlossen: alles gleich.";
    return "Prüfung abgeschlossen: " + std::to_string(differing) +
           (differing == 1 ? " Tabelle" : " Tabellen") + " abweichend.";
}

std::string contentAbortedLine() {
    return "Prüfung abgebrochen.";
}

}  // namespace dbcopy
