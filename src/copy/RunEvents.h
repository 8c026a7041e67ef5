/*
 * Declares the broadcaster that stands in for a single RunObserver: it overrides every event of
 * the interface and keeps the observers as raw pointers in a vector. Adding only stores an
 * address, so ownership and lifetime stay with the caller.
 */
#pragma once

#include <string>
#include <vector>

#include "copy/RunObserver.h"

namespace dbcopy {

// Hands every event of a run to each observer in the order they were added.
class RunEvents : public RunObserver {
public:
    // Adds an observer; it must outlive the runs it watches.
    void add(RunObserver& observer) { m_observers.push_back(&observer); }

    // Each override below loops over m_observers in add order and forwards its arguments
    // unchanged.
    void runStarted(const std::string& source, const std::string& target) override;
    void sourceOpened(std::int64_t records) override;
    void lineWritten(const std::string& line, LineKind kind) override;
    void targetCreated() override;
    void targetEmptied() override;
    void tableStarted(const TableStart& table) override;
    void fieldSkipped(const std::string& field) override;
    void mapRuleUsed(const std::string& rule) override;
    void progress(std::int32_t copied) override;
    void recordsRejected(const RejectedRecords& records) override;
    void tableFinished(std::int32_t copied) override;
    void tableInterrupted(std::int32_t copied) override;
    void tableFailed(const RunError& error) override;
    void tableChecked(const TableCheck& check) override;
    void tableSkipped(const std::string& name) override;
    void tableNotReached(const std::string& name, const std::string& display) override;
    void tableNotSelected(const std::string& name, const std::string& display) override;
    void tableAlreadyCopied(const std::string& name, const std::string& display) override;
    void rebuildStarted() override;
    void indexRebuilt(const IndexName& index) override;
    void indexFailed(const IndexName& index, const RunError& error) override;
    void runFinished() override;
    void runFailed(const RunError& error) override;
    void runCancelled() override;

private:
    // Non-owning and unchecked for duplicates: an observer added twice receives each event twice.
    std::vector<RunObserver*> m_observers;
};

}  // namespace dbcopy
