#pragma once

#include <cstdint>
#include <string>

namespace dbcopy {

// An error as a run reports it: the signed 32-bit code and the German description.
struct RunError {
    std::int32_t code = 0;
    std::string description;
};

// What a log line reports, given where the line is written: most lines tell how the run goes,
// the others of a fault.
enum class LineKind {
    Plain,
    ErrorReport,  // the code line or the description line of an error report
    LoginHint,    // the hint to give the target's user name, before a run's error report
    CheckFailed,  // a table's record count differs from the expected one
    Rejected,     // how many more records a table refused, and the file that holds them
    Refusal,      // the run refused to start
};

// What a run knows about a source table when its copy begins.
struct TableStart {
    std::string name;
    std::string displayName;
    std::int32_t sourceRecords = 0;  // the source's RecordCount; -1 when it cannot be read
    std::int32_t targetBefore = 0;   // the target's RecordCount; -1 when it cannot be read
};

// The target's record count after a table's copy, against what the copy leads one to expect.
struct TableCheck {
    std::int32_t expected = 0;  // count before the copy plus the records copied
    std::int32_t actual = 0;    // the target's RecordCount; -1 when it cannot be read
    bool compared = false;      // false when the copy failed, so no count was expected
};

// The records of a table that the target refused and the copy went past, kept in a file.
struct RejectedRecords {
    std::int64_t count = 0;
    std::string file;
};

// One index of the target as the rebuild names it.
struct IndexName {
    std::string table;
    std::string index;
};

// Receives what happens in one import run, in the order it happens. Every function does nothing
// unless overridden; none may throw. Table events refer to the table last started.
class RunObserver {
public:
    virtual ~RunObserver() = default;

    virtual void runStarted(const std::string& /*source*/, const std::string& /*target*/) {}
    // Right after the source is opened: the records of all its tables (the RecordCount of each
    // that can be read), the total the copy works towards.
    virtual void sourceOpened(std::int64_t /*records*/) {}
    // Each log line, after the pane.
    virtual void lineWritten(const std::string& /*line*/, LineKind /*kind*/) {}
    virtual void targetCreated() {}
    virtual void targetEmptied() {}
    virtual void tableStarted(const TableStart& /*table*/) {}
    virtual void fieldSkipped(const std::string& /*field*/) {}
    // A rule of the run's map was applied to the table last started (its table or a field).
    virtual void mapRuleUsed(const std::string& /*rule*/) {}
    virtual void progress(std::int32_t /*copied*/) {}  // at each progress line
    // At the end of a table that refused records, before its final line or error report.
    virtual void recordsRejected(const RejectedRecords& /*records*/) {}
    virtual void tableFinished(std::int32_t /*copied*/) {}
    virtual void tableInterrupted(std::int32_t /*copied*/) {}  // stopped by a cancel request
    virtual void tableFailed(const RunError& /*error*/) {}
    virtual void tableChecked(const TableCheck& /*check*/) {}  // after finished, failed or stopped
    virtual void tableSkipped(const std::string& /*name*/) {}  // missing in the target
    virtual void tableNotReached(const std::string& /*name*/, const std::string& /*display*/) {}
    // A source table the run's table choice leaves out; it writes no log line.
    virtual void tableNotSelected(const std::string& /*name*/, const std::string& /*display*/) {}
    // A source table the resumed run had finished before its cut; it writes no log line.
    virtual void tableAlreadyCopied(const std::string& /*name*/, const std::string& /*display*/) {}
    virtual void rebuildStarted() {}  // the index rebuild begins; the copy is over
    virtual void indexRebuilt(const IndexName& /*index*/) {}
    virtual void indexFailed(const IndexName& /*index*/, const RunError& /*error*/) {}
    virtual void runFinished() {}
    virtual void runFailed(const RunError& /*error*/) {}
    virtual void runCancelled() {}
};

}  // namespace dbcopy
