/*
 * Runs the value-by-value check of a copy and routes its lines. writeComparison is the shared
 * core: it writes the head line, lets compareContent's per-table callback store each result and
 * write that table's lines at once, then writes the total over the stored results. checkCopy opens
 * both databases read-only from a CheckedCopy, which checkedCopyOf builds from the form, and turns
 * an engine error into error report lines plus the aborted line. checkCopyOfRun passes each line
 * first to the progress log and then to keep.
 */
#include "verify/CopyCheck.h"

#include "copy/ErrorReport.h"
#include "copy/ImportForm.h"
#include "copy/TargetLogin.h"
#include "engine/Database.h"
#include "engine/DbServer.h"
#include "engine/Error.h"
#include "log/ProgressLog.h"
#include "verify/ContentComparison.h"
#include "verify/ContentLines.h"

namespace dbcopy {

namespace {

// Writes the comparison's lines and gathers each table's result in results as it ends.
void writeComparison(engine::Database& source, engine::Database& target, const TableChoice& tables,
                     const CopyMap& map, RecordYield& yield, const ContentLineWriter& writeLine,
                     std::vector<TableContent>& results, const RefusedCounts& refused = {}) {
    // The head line is written before compareContent reads anything, so it appears even when the
    // first read throws.
    writeLine(contentHeadLine());
    compareContent(
        source, target, tables, map, yield,
        [&](const TableContent& table) {
            // Results are kept as they arrive, so a caller that catches an exception still has
            // every table finished before it.
            results.push_back(table);
            for (const std::string& line : contentTableLines(table)) writeLine(line);
        },
        refused);
    // The total is counted from the results the callback gathered; it is never reached when
    // compareContent throws.
    writeLine(contentTotalLine(results));
}

}  // namespace

CheckedCopy checkedCopyOf(const ImportForm& form) {
    // The source login comes straight from the form's fields, while the target's comes through
    // targetCredentials.
    const Credentials target = targetCredentials(form);
    return {form.text(FormText::txtDatabase),
            form.text(FormText::txtUsername),
            form.text(FormText::txtPassword),
            form.text(FormText::txtDatabaseDest),
            target.user,
            target.password,
            TableChoice(),
            CopyMap(),
            RefusedCounts()};
}

std::vector<TableContent> writeContentComparison(engine::Database& source, engine::Database& target,
                                                 const TableChoice& tables, const CopyMap& map,
                                                 RecordYield& yield,
                                                 const ContentLineWriter& writeLine) {
    std::vector<TableContent> results;
    // No exception is caught here, so engine errors and writer errors reach the caller.
    writeComparison(source, target, tables, map, yield, writeLine, results);
    return results;
}

std::vector<TableContent> checkCopy(engine::DbServer& server, const CheckedCopy& copy,
                                    RecordYield& yield, const ContentLineWriter& writeLine) {
    std::vector<TableContent> results;
    try {
        // Both files are opened read-only, which is all the comparison needs.
        const auto source = server.OpenDatabase(copy.source, copy.sourceUser, copy.sourcePassword,
                                                engine::open_flags::ReadOnly);
        const auto target = server.OpenDatabase(copy.target, copy.targetUser, copy.targetPassword,
                                                engine::open_flags::ReadOnly);
        writeComparison(*source, *target, copy.tables, copy.map, yield, writeLine, results,
                        copy.refused);
    } catch (const engine::Error& failure) {
        // Only engine errors are caught; on one, no total line is written and results holds only
        // the tables finished before the error.
        const ErrorReport error(failure.code(), failure.description());
        writeLine(error.codeLine());
        writeLine(error.descriptionLine());
        writeLine(contentAbortedLine());
    }
    return results;
}

std::vector<TableContent> checkCopyOfRun(engine::DbServer& server, const CheckedCopy& copy,
                                         RecordYield& yield, ProgressLog& log,
                                         const ContentLineWriter& keep) {
    // Each line goes to the log before keep, so a line whose logging throws never reaches keep.
    return checkCopy(server, copy, yield, [&](const std::string& line) {
        log.AddLog(line);
        keep(line);
    });
}

}  // namespace dbcopy
