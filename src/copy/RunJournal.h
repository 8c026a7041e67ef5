#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "copy/CopyRecord.h"

namespace engine {
class Database;
}

namespace dbcopy {

// The record a run keeps in its target so that it can be resumed after a cut (CopyRecord). Each
// change is stored before the step it enables: the run's start before the emptying and the
// preparation, a table's count before its first record; a table's end after its last record.
// The run's end is stored once it ended normally. Each write throws what the engine throws.
class RunJournal {
public:
    // A new run, with record's options; its source stamp and table count are filled in later.
    static RunJournal newRun(CopyRecord record) { return RunJournal(std::move(record), false); }
    // The cut-off run record, continued.
    static RunJournal resume(CopyRecord record) { return RunJournal(std::move(record), true); }

    bool resumes() const { return m_resumes; }
    CopyRecord& record() { return m_record; }

    // Stores the record the first time; later calls store nothing.
    void begin(engine::Database& target);
    void emptied(engine::Database& target);
    // Whether the cut-off run finished the source table named so.
    bool finished(const std::string& table) const;
    // The table begun with targetBefore records in its target.
    void tableBegun(engine::Database& target, const std::string& table, std::int32_t targetBefore);
    void tableFinished(engine::Database& target, const std::string& table);
    void runFinished(engine::Database& target);

private:
    RunJournal(CopyRecord record, bool resumes)
        : m_record(std::move(record)), m_resumes(resumes), m_stored(resumes) {}

    void store(engine::Database& target);

    CopyRecord m_record;
    bool m_resumes;
    bool m_stored;  // the target holds the record
};

}  // namespace dbcopy
