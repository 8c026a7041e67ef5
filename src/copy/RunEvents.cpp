/*
 * Fans each RunObserver event out to every registered observer, one loop per event, in the order
 * add stored them, passing the arguments on unchanged. Because RunEvents is itself a RunObserver,
 * it can be handed anywhere a single observer is expected, including to another RunEvents. No
 * event is filtered, reordered or buffered: each call reaches the observers at once, in the
 * caller's thread.
 */
#include "copy/RunEvents.h"

namespace dbcopy {

// Nothing is replayed, so an observer added after this call never sees the run begin and receives
// only the events that follow its add.
void RunEvents::runStarted(const std::string& source, const std::string& target) {
    for (RunObserver* observer : m_observers) observer->runStarted(source, target);
}

// The total is 64-bit because it sums the record counts of all source tables, each of which is
// only 32-bit.
void RunEvents::sourceOpened(std::int64_t records) {
    for (RunObserver* observer : m_observers) observer->sourceOpened(records);
}

// Called once per log line, so every observer sees the lines in the order the log writes them.
void RunEvents::lineWritten(const std::string& line, LineKind kind) {
    for (RunObserver* observer : m_observers) observer->lineWritten(line, kind);
}

void RunEvents::targetCreated() {
    for (RunObserver* observer : m_observers) observer->targetCreated();
}

void RunEvents::targetEmptied() {
    for (RunObserver* observer : m_observers) observer->targetEmptied();
}

void RunEvents::tableStarted(const TableStart& table) {
    for (RunObserver* observer : m_observers) observer->tableStarted(table);
}

void RunEvents::fieldSkipped(const std::string& field) {
    for (RunObserver* observer : m_observers) observer->fieldSkipped(field);
}

void RunEvents::mapRuleUsed(const std::string& rule) {
    for (RunObserver* observer : m_observers) observer->mapRuleUsed(rule);
}

// copied is the table's running count; in a resumed copy it starts at the records already held, so
// the first value an observer sees may exceed 1000.
void RunEvents::progress(std::int32_t copied) {
    for (RunObserver* observer : m_observers) observer->progress(copied);
}

// Passed on before the table's closing event, as the observer contract orders it, so an observer
// can attach the file to the table last started.
void RunEvents::recordsRejected(const RejectedRecords& records) {
    for (RunObserver* observer : m_observers) observer->recordsRejected(records);
}

void RunEvents::tableFinished(std::int32_t copied) {
    for (RunObserver* observer : m_observers) observer->tableFinished(copied);
}

void RunEvents::tableInterrupted(std::int32_t copied) {
    for (RunObserver* observer : m_observers) observer->tableInterrupted(copied);
}

void RunEvents::tableFailed(const RunError& error) {
    for (RunObserver* observer : m_observers) observer->tableFailed(error);
}

// Follows the table's finished, interrupted or failed event; check.compared tells an observer
// whether expected holds a meaningful count.
void RunEvents::tableChecked(const TableCheck& check) {
    for (RunObserver* observer : m_observers) observer->tableChecked(check);
}

void RunEvents::tableSkipped(const std::string& name) {
    for (RunObserver* observer : m_observers) observer->tableSkipped(name);
}

void RunEvents::tableNotReached(const std::string& name, const std::string& display) {
    for (RunObserver* observer : m_observers) observer->tableNotReached(name, display);
}

void RunEvents::tableNotSelected(const std::string& name, const std::string& display) {
    for (RunObserver* observer : m_observers) observer->tableNotSelected(name, display);
}

// Sent in place of tableStarted for a table a resumed run skips, so no other table event follows
// it.
void RunEvents::tableAlreadyCopied(const std::string& name, const std::string& display) {
    for (RunObserver* observer : m_observers) observer->tableAlreadyCopied(name, display);
}

void RunEvents::rebuildStarted() {
    for (RunObserver* observer : m_observers) observer->rebuildStarted();
}

void RunEvents::indexRebuilt(const IndexName& index) {
    for (RunObserver* observer : m_observers) observer->indexRebuilt(index);
}

void RunEvents::indexFailed(const IndexName& index, const RunError& error) {
    for (RunObserver* observer : m_observers) observer->indexFailed(index, error);
}

void RunEvents::runFinished() {
    for (RunObserver* observer : m_observers) observer->runFinished();
}

void RunEvents::runFailed(const RunError& error) {
    for (RunObserver* observer : m_observers) observer->runFailed(error);
}

void RunEvents::runCancelled() {
    for (RunObserver* observer : m_observers) observer->runCancelled();
}

}  // namespace dbcopy
