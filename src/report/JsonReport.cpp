/*
 * Serializes a RunSummary into an indented JSON report, with keys kept in insertion order, and
 * writes it to a file. reportJson builds one object per table and per index through the helpers
 * below. It adds each table's content fields only when the run compared contents, and the rejects
 * fields only when rejects were kept. It adds a map section only when a map rule was used or left
 * unmatched. writeReport writes the resulting text to a path.
 */
#include "report/JsonReport.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/Error.h"
#include "engine/Utf8Path.h"
#include "report/ReportText.h"

namespace dbcopy {

namespace {

// Keeps the keys in the order the report documents them.
using json = nlohmann::ordered_json;

// An absent error is JSON null rather than a missing key, so entries keep the same keys; the code
// is written through engine::hexCode.
json errorJson(const std::optional<RunError>& error) {
    if (!error) return nullptr;
    return {{"code", engine::hexCode(error->code)}, {"description", error->description}};
}

std::string statusName(RunStatus status) {
    switch (status) {
        case RunStatus::Ok:
            return "ok";
        case RunStatus::Partial:
            return "partial";
        case RunStatus::Failed:
            return "failed";
        case RunStatus::Cancelled:
            return "cancelled";
    }
    // Reached only for a status outside the listed enumerators, giving an empty string.
    return {};
}

std::string statusName(TableStatus status) {
    switch (status) {
        case TableStatus::Copied:
            return "copied";
        case TableStatus::Skipped:
            return "skipped";
        case TableStatus::Failed:
            return "failed";
        case TableStatus::NotReached:
            return "not reached";
        case TableStatus::NotSelected:
            return "not selected";
        case TableStatus::AlreadyCopied:
            return "already copied";
    }
    return {};
}

json tableJson(const TableSummary& table, bool rejectsKept) {
    json result = {{"name", table.name},
                   {"displayName", table.displayName},
                   {"status", statusName(table.status)},
                   {"sourceRecords", table.sourceRecords},
                   {"copied", table.copied},
                   {"targetBefore", table.targetBefore},
                   {"targetAfter", table.targetAfter},
                   {"verified", table.verified},
                   {"skippedFields", table.skippedFields},
                   {"error", errorJson(table.error)},
                   {"seconds", table.seconds}};
    // With rejects kept, a table that has no rejects file gets rejectsFile null instead of an
    // empty string.
    if (rejectsKept) {
        result["rejected"] = table.rejected;
        result["rejectsFile"] = table.rejectsFile.empty() ? json(nullptr) : json(table.rejectsFile);
    }
    return result;
}

// The value-by-value comparison's result: "equal", "different", "missing", or null for a table
// not compared.
json contentJson(const std::optional<TableContent>& content) {
    if (!content) return nullptr;
    switch (content->result) {
        case TableContent::Result::Equal:
            return "equal";
        case TableContent::Result::Different:
            return "different";
        case TableContent::Result::Missing:
            return "missing";
        // A table whose comparison was skipped gives null, the same as a table that was never
        // compared.
        case TableContent::Result::Skipped:
            break;
    }
    return nullptr;
}

json differenceJson(const std::optional<TableContent>& content) {
    // Null when the table was not compared or its content holds no first difference.
    if (!content || !content->first) return nullptr;
    const ContentDifference& first = *content->first;
    return {{"position", first.position},  {"id", first.id},
            {"field", first.field},        {"source", first.sourceValue},
            {"target", first.targetValue}, {"differing", content->differing}};
}

// A table's entry after a value-by-value comparison: with its content and first difference.
json checkedTableJson(const TableSummary& table, bool rejectsKept) {
    json result = tableJson(table, rejectsKept);
    result["content"] = contentJson(table.content);
    result["firstDifference"] = differenceJson(table.content);
    return result;
}

// The status is derived from the error: "failed" when one is set, "ok" otherwise.
json indexJson(const IndexSummary& index) {
    return {{"table", index.table},
            {"name", index.name},
            {"status", index.error ? "failed" : "ok"},
            {"error", errorJson(index.error)},
            {"seconds", index.seconds}};
}

}  // namespace

std::string reportJson(const RunSummary& summary) {
    json tables = json::array();
    for (const TableSummary& table : summary.tables) {
        // The choice is made once per run, so either every table entry carries content and
        // firstDifference or none does.
        tables.push_back(summary.contentChecked ? checkedTableJson(table, summary.rejectsKept)
                                                : tableJson(table, summary.rejectsKept));
    }
    json indexes = json::array();
    for (const IndexSummary& index : summary.indexes) indexes.push_back(indexJson(index));
    json report = {{"source", summary.source},
                   {"target", summary.target},
                   {"started", isoLocalTime(summary.started)},
                   {"finished", isoLocalTime(summary.finished)},
                   {"seconds", summary.seconds},
                   {"status", statusName(summary.status())},
                   {"error", errorJson(summary.error)},
                   {"targetCreated", summary.targetCreated},
                   {"targetEmptied", summary.targetEmptied},
                   {"tables", tables},
                   {"indexes", indexes}};
    // Once present, the map section holds both lists, even when one of them is empty.
    if (!summary.mapRulesUsed.empty() || !summary.mapRulesUnmatched.empty()) {
        report["map"] = {{"used", summary.mapRulesUsed}, {"unmatched", summary.mapRulesUnmatched}};
    }
    // Names from a damaged file may hold bytes that are no UTF-8; they are replaced.
    return report.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// Truncates any existing file, and binary mode writes the "\n" line endings unchanged. The result
// is false when opening, writing or closing failed, because the stream's failure state persists
// through close.
bool writeReport(const std::string& path, const RunSummary& summary) {
    std::ofstream file(engine::pathFromUtf8(path), std::ios::binary | std::ios::trunc);
    file << reportJson(summary);
    file.close();
    return static_cast<bool>(file);
}

}  // namespace dbcopy
