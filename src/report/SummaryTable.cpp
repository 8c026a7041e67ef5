/*
 * Renders a RunSummary as aligned German text lines. tableLines turns every row into strings and
 * can widen the rows with a content column and a rejected column. It then measures each column in
 * characters and pads it to that width. summaryTable appends the failed indexes, the map rules, a
 * total line and the result word.
 */
#include "report/SummaryTable.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "engine/Error.h"

namespace dbcopy {

namespace {

std::string errorText(const RunError& error) {
    return engine::errorText(error.code, error.description);
}
using Row = std::vector<std::string>;
// Both values are positions among the eight base columns. The content column must be inserted
// first: inserting the rejected column at 3 first would shift "Geprüft" to 6 and put "Inhalt"
// before it.
constexpr std::size_t kContentColumn = 6;   // "Inhalt", after "Geprüft", only after a comparison
constexpr std::size_t kRejectedColumn = 3;  // "Abgewiesen", after "Kopiert", only with rejects

std::string tableStatusWord(TableStatus status) {
    switch (status) {
        case TableStatus::Copied:
            return "kopiert";
        case TableStatus::Skipped:
            return "übersprungen";
        case TableStatus::Failed:
            return "fehlgeschlagen";
        case TableStatus::NotReached:
            return "nicht erreicht";
        case TableStatus::NotSelected:
            return "nicht ausgewählt";
        case TableStatus::AlreadyCopied:
            return "bereits kopiert";
    }
    // Reached only for a value outside the enumerators.
    return {};
}

// Seconds with two decimals and a decimal comma.
std::string secondsText(double seconds) {
    char text[32];
    // For example, 1.5 prints as "1.50" and is returned as "1,50".
    std::snprintf(text, sizeof text, "%.2f", seconds);
    std::string result = text;
    for (char& c : result) {
        if (c == '.') c = ',';
    }
    return result;
}

// Characters, not bytes, so that umlauts line up.
std::size_t displayWidth(const std::string& text) {
    std::size_t width = 0;
    for (const char c : text) {
        // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "Geprüft" is 8
        // bytes but 7 wide.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
    }
    return width;
}

std::string contentWord(const std::optional<TableContent>& content) {
    // An en dash marks both a table with no comparison result and a table the comparison skipped.
    if (!content) return "–";
    switch (content->result) {
        case TableContent::Result::Equal:
            return "gleich";
        case TableContent::Result::Different:
            return "abweichend";
        case TableContent::Result::Missing:
            return "fehlt";
        case TableContent::Result::Skipped:
            break;
    }
    return "–";
}

bool isCounted(const TableSummary& table) {
    // Only copied and failed tables show counts and times; every other status shows "-".
    return table.status == TableStatus::Copied || table.status == TableStatus::Failed;
}

std::string rejectedCount(const TableSummary& table) {
    return isCounted(table) ? std::to_string(table.rejected) : "-";
}

Row tableRow(const TableSummary& table) {
    const bool counted = isCounted(table);
    const auto number = [counted](std::int32_t value) {
        // Uncopied tables show "-" instead of their default counts of zero.
        return counted ? std::to_string(value) : std::string("-");
    };
    return {table.displayName,
            number(table.sourceRecords),
            number(table.copied),
            number(table.targetBefore),
            number(table.targetAfter),
            table.verified ? "ja" : "nein",
            tableStatusWord(table.status),
            counted ? secondsText(table.seconds) : "-"};
}

std::string formatRow(const Row& row, const std::vector<std::size_t>& widths) {
    std::string line;
    for (std::size_t column = 0; column < row.size(); ++column) {
        // This cannot underflow, because each width is the largest display width in its column
        // across all rows, the header included.
        const std::string padding(widths[column] - displayWidth(row[column]), ' ');
        // The name is left-aligned, every other column right-aligned.
        line += column == 0 ? row[column] + padding : padding + row[column];
        // Two spaces separate the columns, with none after the last one.
        if (column + 1 < row.size()) line += "  ";
    }
    return line;
}

std::vector<std::string> tableLines(const RunSummary& summary) {
    std::vector<Row> rows = {{"Tabelle", "Quelle", "Kopiert", "Ziel vorher", "Ziel nachher",
                              "Geprüft", "Status", "Sekunden"}};
    // Row i+1 belongs to tables[i], and the insert loops below rely on this offset.
    for (const TableSummary& table : summary.tables) rows.push_back(tableRow(table));
    if (summary.contentChecked) {
        rows[0].insert(rows[0].begin() + kContentColumn, "Inhalt");
        for (std::size_t row = 1; row < rows.size(); ++row) {
            rows[row].insert(rows[row].begin() + kContentColumn,
                             contentWord(summary.tables[row - 1].content));
        }
    }
    if (summary.rejectsKept) {
        rows[0].insert(rows[0].begin() + kRejectedColumn, "Abgewiesen");
        for (std::size_t row = 1; row < rows.size(); ++row) {
            rows[row].insert(rows[row].begin() + kRejectedColumn,
                             rejectedCount(summary.tables[row - 1]));
        }
    }
    // Sized from the header, which after the inserts has as many columns as every other row.
    std::vector<std::size_t> widths(rows[0].size());
    for (const Row& row : rows) {
        for (std::size_t column = 0; column < row.size(); ++column) {
            widths[column] = std::max(widths[column], displayWidth(row[column]));
        }
    }
    std::vector<std::string> lines;
    for (const Row& row : rows) lines.push_back(formatRow(row, widths));
    return lines;
}

std::string totalLine(const RunSummary& summary) {
    // This total includes the records copied by failed tables.
    const std::int64_t records = summary.recordsCopied();
    double copying = 0;  // the tables' own time, without opening, creating and rebuilding
    for (const TableSummary& table : summary.tables) copying += table.seconds;
    // Zero seconds of copying gives a rate of 0 instead of a division by zero. The rate is
    // truncated, so 1000 records in 3 s shows as 333.
    const double perSecond = copying > 0 ? static_cast<double>(records) / copying : 0.0;
    return "Gesamt: " + std::to_string(records) + " Datensätze, Lauf " +
           secondsText(summary.seconds) + " s, davon Kopieren " + secondsText(copying) + " s (" +
           std::to_string(static_cast<std::int64_t>(perSecond)) + " Datensätze/s)";
}

}  // namespace

std::string statusWord(RunStatus status) {
    switch (status) {
        case RunStatus::Ok:
            return "erfolgreich";
        case RunStatus::Partial:
            return "teilweise";
        case RunStatus::Failed:
            return "fehlgeschlagen";
        case RunStatus::Cancelled:
            return "abgebrochen";
    }
    return {};
}

std::vector<std::string> summaryTable(const RunSummary& summary) {
    std::vector<std::string> lines = tableLines(summary);
    for (const IndexSummary& index : summary.indexes) {
        // Only failed rebuilds get a line; successful ones are not listed.
        if (!index.error) continue;
        lines.push_back("Index " + index.name + " der Tabelle " + index.table +
                        ": fehlgeschlagen (" + errorText(*index.error) + ")");
    }
    for (const std::string& rule : summary.mapRulesUsed) {
        lines.push_back("Zuordnung angewandt: " + rule);
    }
    for (const std::string& rule : summary.mapRulesUnmatched) {
        lines.push_back("Zuordnung ohne Treffer: " + rule);
    }
    lines.push_back(totalLine(summary));
    // status() decides the word, and the run's error, if there is one, follows in parentheses.
    std::string result = "Ergebnis: " + statusWord(summary.status());
    if (summary.error) result += " (" + errorText(*summary.error) + ")";
    lines.push_back(result);
    return lines;
}

}  // namespace dbcopy
