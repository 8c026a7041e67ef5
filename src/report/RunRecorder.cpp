/*
 * Builds a RunSummary from the observer events of one copy run. runStarted resets the summary and
 * all three steady-clock marks. tableStarted and the calls for uncopied tables append rows, and
 * the per-table events that follow update whichever row was appended last, so those events must
 * arrive after their own table's row. Durations come from the steady clock, while started and
 * finished hold wall-clock times.
 */
#include "report/RunRecorder.h"

#include <algorithm>
#include <utility>

#include "copy/RunErrorCodes.h"

namespace dbcopy {

namespace {

double secondsBetween(std::chrono::steady_clock::time_point from,
                      std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace

void RunRecorder::runStarted(const std::string& source, const std::string& target) {
    m_summary = RunSummary{};
    m_summary.source = source;
    m_summary.target = target;
    m_summary.started = std::chrono::system_clock::now();
    m_summary.finished = m_summary.started;
    // All three marks start at the same instant, so the first index time and the first table time
    // count from the start of the run.
    m_start = m_mark = m_tableStart = Clock::now();
}

void RunRecorder::lineWritten(const std::string& /*line*/, LineKind /*kind*/) {
    // Each log line pushes the end time and the total forward, so a run that never reports its end
    // still shows how long it ran; it also restarts the mark that index times count from.
    m_mark = Clock::now();
    m_summary.finished = std::chrono::system_clock::now();
    m_summary.seconds = secondsBetween(m_start, m_mark);
}

void RunRecorder::targetCreated() {
    m_summary.targetCreated = true;
}

void RunRecorder::targetEmptied() {
    m_summary.targetEmptied = true;
}

void RunRecorder::tableStarted(const TableStart& table) {
    TableSummary summary;
    summary.name = table.name;
    summary.displayName = table.displayName;
    summary.status = TableStatus::Copied;
    summary.sourceRecords = table.sourceRecords;
    summary.targetBefore = table.targetBefore;
    m_summary.tables.push_back(std::move(summary));
    // The table's seconds, set in tableChecked, count from this instant.
    m_tableStart = Clock::now();
}

void RunRecorder::fieldSkipped(const std::string& field) {
    if (TableSummary* table = currentTable()) table->skippedFields.push_back(field);
}

void RunRecorder::mapRuleUsed(const std::string& rule) {
    std::vector<std::string>& used = m_summary.mapRulesUsed;
    // Each rule is kept once, in the order of its first use.
    if (std::find(used.begin(), used.end(), rule) == used.end()) used.push_back(rule);
}

void RunRecorder::recordsRejected(const RejectedRecords& records) {
    if (TableSummary* table = currentTable()) {
        table->rejected = records.count;
        table->rejectsFile = records.file;
    }
}

void RunRecorder::tableFinished(std::int32_t copied) {
    if (TableSummary* table = currentTable()) table->copied = copied;
}

void RunRecorder::tableInterrupted(std::int32_t copied) {
    if (TableSummary* table = currentTable()) {
        table->copied = copied;
        table->status = TableStatus::Failed;
        table->error = RunError{codes::Cancelled, "Der Import wurde abgebrochen."};
    }
}

void RunRecorder::tableFailed(const RunError& error) {
    if (TableSummary* table = currentTable()) {
        table->status = TableStatus::Failed;
        table->error = error;
    }
}

void RunRecorder::tableChecked(const TableCheck& check) {
    TableSummary* table = currentTable();
    if (!table) return;
    table->targetAfter = check.actual;
    // A failed copy counts nothing itself: its records are the ones the target gained.
    if (!check.compared && check.actual >= 0 && table->targetBefore >= 0) {
        // Clamped at zero: a target with 100 records before and 130 after gives 30 copied, and one
        // with 130 before and 120 after gives 0, not -10.
        table->copied = std::max(0, check.actual - table->targetBefore);
    }
    // A negative actual count never agrees; without a comparison, verified and checkFailed both
    // stay false.
    const bool agrees = check.actual >= 0 && check.actual == check.expected;
    table->verified = check.compared && agrees;
    table->checkFailed = check.compared && !agrees;
    table->seconds = secondsBetween(m_tableStart, Clock::now());
}

void RunRecorder::tableSkipped(const std::string& name) {
    TableSummary table;
    table.name = name;
    // A skipped table uses its name as its display name, and its counts keep their defaults.
    table.displayName = name;
    table.status = TableStatus::Skipped;
    m_summary.tables.push_back(std::move(table));
}

void RunRecorder::tableNotReached(const std::string& name, const std::string& display) {
    addUncopiedTable(name, display, TableStatus::NotReached);
}

void RunRecorder::tableNotSelected(const std::string& name, const std::string& display) {
    addUncopiedTable(name, display, TableStatus::NotSelected);
}

void RunRecorder::tableAlreadyCopied(const std::string& name, const std::string& display) {
    addUncopiedTable(name, display, TableStatus::AlreadyCopied);
}

void RunRecorder::indexRebuilt(const IndexName& index) {
    // The index time runs from the previous mark, which a log line or the previous index set, not
    // from the start of this rebuild.
    m_summary.indexes.push_back({index.table, index.index, std::nullopt, secondsSinceMark()});
}

void RunRecorder::indexFailed(const IndexName& index, const RunError& error) {
    m_summary.indexes.push_back({index.table, index.index, error, secondsSinceMark()});
}

void RunRecorder::runFinished() {
    end(RunEnd::Finished);
}

void RunRecorder::runFailed(const RunError& error) {
    m_summary.error = error;
    end(RunEnd::Failed);
}

void RunRecorder::runCancelled() {
    end(RunEnd::Cancelled);
}

// Returns the row that per-table events apply to; before any table it returns null, and those
// events are then dropped.
TableSummary* RunRecorder::currentTable() {
    if (m_summary.tables.empty()) return nullptr;
    return &m_summary.tables.back();
}

void RunRecorder::addUncopiedTable(const std::string& name, const std::string& display,
                                   TableStatus status) {
    TableSummary table;
    table.name = name;
    table.displayName = display;
    table.status = status;
    m_summary.tables.push_back(std::move(table));
}

double RunRecorder::secondsSinceMark() {
    const Clock::time_point now = Clock::now();
    const double seconds = secondsBetween(m_mark, now);
    m_mark = now;
    return seconds;
}

void RunRecorder::end(RunEnd how) {
    m_summary.end = how;
    m_summary.finished = std::chrono::system_clock::now();
    // Total seconds come from the steady clock since runStarted, so changes to the wall clock do
    // not affect them.
    m_summary.seconds = secondsBetween(m_start, Clock::now());
}

}  // namespace dbcopy
