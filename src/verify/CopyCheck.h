#pragma once

#include <functional>
#include <string>
#include <vector>

#include "copy/CopyMap.h"
#include "copy/TableChoice.h"
#include "verify/ContentComparison.h"
#include "verify/TableContent.h"

namespace engine {
class Database;
class DbServer;
}  // namespace engine

namespace dbcopy {

class ImportForm;
class ProgressLog;
class RecordYield;

// Receives each line of a comparison as it is written.
using ContentLineWriter = std::function<void(const std::string& line)>;

// The files and logins of a copy as its check opens them again; held in memory only.
struct CheckedCopy {
    std::string source;
    std::string sourceUser;
    std::string sourcePassword;
    std::string target;
    std::string targetUser;
    std::string targetPassword;
    TableChoice tables;     // the source tables the copy was to copy
    CopyMap map;            // the renamed tables and fields it copied
    RefusedCounts refused;  // per source table, the records the target refused
};

// The files and logins a run reads from form, the target with the login the run opens it with
// (targetCredentials).
CheckedCopy checkedCopyOf(const ImportForm& form);

// Compares the chosen tables of source and target value by value, as map renames them
// (compareContent) and writes contentHeadLine, each
// table's lines as soon as the table is done, and contentTotalLine. Returns the results.
// Throws engine::Error when a database cannot be read, and what writeLine throws.
std::vector<TableContent> writeContentComparison(engine::Database& source, engine::Database& target,
                                                 const TableChoice& tables, const CopyMap& map,
                                                 RecordYield& yield,
                                                 const ContentLineWriter& writeLine);

// The check of a copy already made: opens both files of copy read-only through server and
// writes the comparison's lines as writeContentComparison does. An engine error on the way (a
// file that cannot be opened or read) is written as the two error report lines and
// contentAbortedLine(); the results of the tables compared until then are returned. Throws
// what writeLine throws, and what is no engine error.
std::vector<TableContent> checkCopy(engine::DbServer& server, const CheckedCopy& copy,
                                    RecordYield& yield, const ContentLineWriter& writeLine);

// The check of the copy a run made (checkCopy), its lines routed as the run's own: each is
// shown in log, then handed to keep for the run's files. Throws what log and keep throw.
std::vector<TableContent> checkCopyOfRun(engine::DbServer& server, const CheckedCopy& copy,
                                         RecordYield& yield, ProgressLog& log,
                                         const ContentLineWriter& keep);

}  // namespace dbcopy
