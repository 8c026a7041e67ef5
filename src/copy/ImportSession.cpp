/*
 * Carries out one import run's steps in the fixed order that run() calls them: open source, create
 * and open target, empty, prepare key storage, reopen, copy tables, rebuild indexes, close. The
 * database, table and index references are held in members, so the steps, the skip handler and the
 * destructor all see the same objects. The RunJournal is written into the target at set points
 * (begin, emptied, each table begun and finished, run finished) so that a cut-off run can be
 * resumed. When resuming, the journal decides the emptying, skips finished tables and offsets the
 * count of the table in progress. continueAfterMissingTable turns NoSuchTable errors into skip
 * lines, and cancellation is checked between tables.
 */
#include "copy/ImportSession.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "copy/CopyMap.h"
#include "copy/ErrorReport.h"
#include "copy/FileProbe.h"
#include "copy/ImportForm.h"
#include "copy/RequireObject.h"
#include "copy/RunJournal.h"
#include "copy/RunLog.h"
#include "copy/TableChoice.h"
#include "copy/TableCopy.h"
#include "copy/TargetLogin.h"
#include "engine/Database.h"
#include "engine/DbServer.h"
#include "engine/Error.h"
#include "engine/ErrorCodes.h"
#include "engine/Index.h"
#include "engine/Indexes.h"
#include "engine/Table.h"
#include "engine/Tables.h"
#include "engine/Variant.h"

namespace dbcopy {

namespace {

// The table's RecordCount, or -1 when it cannot be read: the count only serves the check.
std::int32_t countRecords(engine::Table& table) noexcept {
    // -1 means the count is unknown. The source total leaves such a table out, and
    // checkTargetCount treats it as a failed check.
    try {
        return table.RecordCount();
    } catch (...) {
        return -1;
    }
}

// Any failure gives an empty string. Callers replace an empty display name with the table name, so
// report lines never throw.
std::string readName(const std::function<std::string()>& read) noexcept {
    try {
        return read();
    } catch (...) {
        return {};
    }
}

}  // namespace

ImportSession::ImportSession(ImportForm& form, RunLog& log, TableCopy& tableCopy, FileProbe& files,
                             ServerAccess server, const TableChoice& tables, const CopyMap& map,
                             const std::atomic<bool>& cancel, RunJournal& journal)
    : m_form(form),
      m_log(log),
      m_tableCopy(tableCopy),
      m_files(files),
      m_server(std::move(server)),
      m_tables(tables),
      m_map(map),
      m_cancel(cancel),
      m_journal(journal) {}

// Releases in a set order: index before table, and target before source. On a thrown error,
// close() never ran, so this is where the references go.
ImportSession::~ImportSession() {
    m_index.reset();
    m_table.reset();
    m_target.reset();
    m_source.reset();
}

// The target file must exist before openTarget. The journal is stored before the first change, and
// key storage is prepared on one opening and used on the next.
void ImportSession::run() {
    openSource();
    createTargetIfMissing();
    openTarget();
    if (m_journal.resumes()) announceResume();
    if (emptiesTarget()) emptyTarget();
    prepareKeyStorage();
    reopenTarget();
    copyTables();
    rebuildIndexes();
    // A cancelled run, or one with a failed table, keeps its record unfinished, so checkCutOffRun
    // will still offer it for resuming.
    if (!m_cancelled && !m_tableFailed) m_journal.runFinished(*m_target);
    close();
}

void ImportSession::openSource() {
    m_log.AddLog("Quelldatenbank wird schreibgeschützt geöffnet");
    // On first use this may make the server, and it throws when none can be made.
    engine::DbServer& server = m_server();
    m_source = requireObject(
        server.OpenDatabase(m_form.text(FormText::txtDatabase), m_form.text(FormText::txtUsername),
                            m_form.text(FormText::txtPassword), engine::open_flags::Source));
    // This also counts m_chosenTables, which beginJournal stores later, so it must run before the
    // journal begins.
    m_log.events().sourceOpened(countSourceRecords());
}

// Tables whose count cannot be read add nothing; a failing table list leaves the sum so far.
std::int64_t ImportSession::countSourceRecords() noexcept {
    std::int64_t total = 0;
    try {
        const auto tables = requireObject(m_source->Tables());
        const std::int32_t count = tables->Count();
        for (std::int32_t position = 0; position < count; ++position) {
            const auto table = requireObject(tables->ItemAt(position));
            if (!isChosen(*table)) continue;
            // A chosen table counts here even when its record count cannot be read.
            ++m_chosenTables;
            const std::int32_t records = countRecords(*table);
            // Unreadable (-1) and empty tables add nothing. Example: counts 10, -1 and 5 give a
            // total of 15.
            if (records > 0) total += records;
        }
    } catch (...) {
        // The total only serves the progress display; the copy reports what fails.
    }
    return total;
}

void ImportSession::createTargetIfMissing() {
    if (targetFileExists()) return;
    m_log.AddLog("Die Ziel-DB ist nicht vorhanden. Sie wird angelegt.");
    // The returned object is of no further use and goes at once.
    m_source->CreateDatabase(m_form.text(FormText::txtDatabaseDest), engine::Variant(1),
                             engine::Variant(0), engine::Variant::missing());
    // The target is created through the source database object, and the object it returns is not
    // kept; openTarget opens the new file separately.
    m_log.events().targetCreated();
}

bool ImportSession::targetFileExists() {
    try {
        return m_files.fileExists(m_form.text(FormText::txtDatabaseDest));
    } catch (...) {
        return false;  // a test that fails in any way finds no file
    }
}

void ImportSession::openTarget() {
    m_log.AddLog("Öffne Zieldatenbank.");
    m_target = openTargetDatabase();
    // A failure here does not stop the run. The next beginJournal, before the first change, tries
    // again and throws.
    tryBeginJournal();
}

std::shared_ptr<engine::Database> ImportSession::openTargetDatabase() {
    const std::string path = m_form.text(FormText::txtDatabaseDest);
    const Credentials login = targetCredentials(m_form);
    return requireObject(
        m_server().OpenDatabase(path, login.user, login.password, engine::open_flags::Target));
}

void ImportSession::announceResume() {
    m_log.AddLog("Die abgebrochene Kopie vom " + m_journal.record().startText() +
                 " wird fortgesetzt.");
}

bool ImportSession::emptiesTarget() {
    // A new run follows the form's option. A resumed run empties only if its record is still
    // Pending; None and Done both skip emptying.
    if (!m_journal.resumes()) return m_form.deleteOption() != 0;
    return m_journal.record().emptying == CopyRecord::Emptying::Pending;
}

void ImportSession::emptyTarget() {
    m_log.AddLog("Lösche bestehende Datensätze in der Ziel-DB");
    // The record is stored before the first deletion, so a cut during emptying leaves it Pending
    // and the resumed run empties again.
    beginJournal();
    {
        const std::set<std::string> chosen = chosenTargetTables();
        const auto tables = requireObject(m_target->Tables());
        const std::int32_t count = tables->Count();
        for (std::int32_t position = 0; position < count; ++position) {
            m_table = requireObject(tables->ItemAt(position));
            // The set holds names as the target spells them, so the target table's own Name() is
            // compared. A table-missing error from the delete below becomes a skip line.
            if (!m_tables.choosesAll() && !chosen.contains(m_table->Name())) continue;
            continueAfterMissingTable([this] { m_table->DeleteAllRecords(); });
        }
    }
    m_table.reset();  // no target table may outlive the closing of the target
    // This is recorded only after every chosen table has been emptied or skipped.
    m_journal.emptied(*m_target);
    m_log.events().targetEmptied();
    // The form's delete option is switched off, so the next new run reads it as off.
    m_form.setDeleteOption(0);
}

// The names of the target tables that chosen source tables go to, as the target spells them;
// empty when every table is chosen.
std::set<std::string> ImportSession::chosenTargetTables() {
    std::set<std::string> names;
    if (m_tables.choosesAll()) return names;
    const auto sourceTables = requireObject(m_source->Tables());
    const auto targetTables = requireObject(m_target->Tables());
    const std::int32_t count = sourceTables->Count();
    for (std::int32_t position = 0; position < count; ++position) {
        const auto source = requireObject(sourceTables->ItemAt(position));
        if (!isChosen(*source)) continue;
        try {
            // The map gives the target table name. If a chosen source has no such target table,
            // NoSuchTable leaves it out of the set; other errors propagate.
            const engine::Variant target(m_map.targetTable(source->Name()));
            names.insert(requireObject(targetTables->Item(target))->Name());
        } catch (const engine::Error& error) {
            if (error.code() != engine::codes::NoSuchTable) throw;
        }
    }
    return names;
}

bool ImportSession::isChosen(engine::Table& source) const {
    return m_tables.choosesAll() || m_tables.includes(source.Name());
}

// A target that cannot take the record (write-protected, full) refuses it again at the first
// change, which reports the failure as a run without the record would.
void ImportSession::tryBeginJournal() noexcept {
    try {
        beginJournal();
    } catch (...) {
        // beginJournal before the first change tries again and passes the failure on.
    }
}

// The run's start, stored before the first change of the target.
void ImportSession::beginJournal() {
    if (!m_journal.resumes()) {
        // Only a new run takes the stamp and chosen count from the source now. A resumed run keeps
        // the values the cut-off run stored, which checkCutOffRun compared.
        m_journal.record().sourceStamp = m_source->ContentStamp();
        m_journal.record().chosenTables = m_chosenTables;
    }
    m_journal.begin(*m_target);
}

void ImportSession::prepareKeyStorage() {
    m_log.AddLog("Bereite Zieldatenbank für den Tabellenzugriff per KeyStorage vor.");
    // Preparing key storage changes the target, so the journal must be stored first.
    beginJournal();
    m_target->PrepareKeyStorage(false);
    // The target is released after preparation; reopenTarget opens it again and turns key storage
    // access on.
    m_target.reset();
}

void ImportSession::reopenTarget() {
    m_log.AddLog("Öffne Zieldatenbank erneut.");
    m_target = openTargetDatabase();
    m_target->KeyStorageAccess(true);
}

void ImportSession::copyTables() {
    {
        const auto tables = requireObject(m_source->Tables());
        const std::int32_t count = tables->Count();
        for (std::int32_t position = 0; position < count; ++position) {
            // Checked before each table, both for an earlier table that ended Interrupted and for
            // the flag itself. Example: if the table at position 2 of 5 is interrupted, positions
            // 3 and 4 are reported as not reached, then the loop ends.
            if (m_cancelled || m_cancel.load()) {
                m_cancelled = true;
                reportTablesNotReached(*tables, position);
                break;
            }
            m_table = requireObject(tables->ItemAt(position));
            if (!isChosen(*m_table)) {
                reportNotSelected(*m_table);
                continue;
            }
            // A table the journal marks finished is reported and not copied again.
            if (m_journal.finished(m_table->Name())) {
                reportAlreadyCopied(*m_table);
                continue;
            }
            const auto skipped = continueAfterMissingTable([this] { copyCurrentTable(); });
            // A table skipped for being missing is also reported to observers. Its name is read
            // through readName so the report cannot throw.
            if (skipped) m_log.events().tableSkipped(readName([this] { return m_table->Name(); }));
        }
    }
    m_table.reset();
}

void ImportSession::copyCurrentTable() {
    const std::string name = m_table->Name();
    // The target's table collection is fetched anew for every source table.
    const MapRule* rule = m_map.tableRule(name);
    const engine::Variant destName(rule ? rule->targetTable : name);
    auto destTable = requireObject(requireObject(m_target->Tables())->Item(destName));
    TableStart start = describeCurrentTable(name, *destTable);
    // This runs before tableStarted, so the event already shows the count from before the cut-off
    // copy.
    const std::int32_t storedBefore = resumeTable(start);
    m_log.events().tableStarted(start);
    if (rule) m_log.events().mapRuleUsed(rule->text);
    const TableOutcome outcome = m_tableCopy.CopyTable(m_table, destTable, storedBefore);
    // Only a Finished table is marked in the journal. Interrupted and Failed tables stay begun, so
    // a resume continues them.
    if (outcome.end == TableOutcome::End::Interrupted) m_cancelled = true;
    if (outcome.end == TableOutcome::End::Failed) m_tableFailed = true;
    if (outcome.end == TableOutcome::End::Finished) m_journal.tableFinished(*m_target, name);
    // For a resumed table, start.targetBefore is the count recorded when that table was first
    // begun.
    checkTargetCount(name, *destTable, start.targetBefore, outcome);
}

std::int32_t ImportSession::resumeTable(TableStart& start) {
    const BegunTable* begun = m_journal.record().table(start.name);
    // A table not begun before is recorded with its current target count, and copying starts from
    // zero.
    if (!begun) {
        m_journal.tableBegun(*m_target, start.name, start.targetBefore);
        return 0;
    }
    // Example: recorded 100 and now 140 means 40 records are already stored and the start shows
    // 100. A lower or unreadable (-1) count gives 0.
    const std::int32_t stored = std::max(0, start.targetBefore - begun->targetBefore);
    start.targetBefore = begun->targetBefore;
    return stored;
}

void ImportSession::reportAlreadyCopied(engine::Table& table) {
    const std::string name = readName([&] { return table.Name(); });
    const std::string display = readName([&] { return table.DisplayName(0); });
    m_log.events().tableAlreadyCopied(name, display.empty() ? name : display);
}

TableStart ImportSession::describeCurrentTable(const std::string& name, engine::Table& dest) {
    std::string display = readName([this] { return m_table->DisplayName(0); });
    if (display.empty()) display = name;
    return {name, std::move(display), countRecords(*m_table), countRecords(dest)};
}

void ImportSession::checkTargetCount(const std::string& name, engine::Table& dest,
                                     std::int32_t before, const TableOutcome& outcome) {
    TableCheck check;
    check.actual = countRecords(dest);
    // A Failed table is counted but not compared.
    check.compared = outcome.end != TableOutcome::End::Failed;
    // A count that cannot be read makes the expectation unreachable, so the check fails.
    check.expected = before < 0 ? -1 : before + outcome.copied;
    // Example: 100 before and 40 copied expect 140, so an actual 139 writes the line. An
    // unreadable actual count always fails.
    if (check.compared && (check.actual < 0 || check.actual != check.expected)) {
        m_log.AddLog("Prüfung fehlgeschlagen: Tabelle " + name + ": " +
                         std::to_string(check.expected) + " Datensätze erwartet, " +
                         std::to_string(check.actual) + " vorhanden.",
                     LineKind::CheckFailed);
    }
    // This event is sent for every table, whether it was compared or not.
    m_log.events().tableChecked(check);
}

void ImportSession::reportTablesNotReached(engine::Tables& tables, std::int32_t from) {
    const std::int32_t count = tables.Count();
    for (std::int32_t position = from; position < count; ++position) {
        // Unlike the other loops, a null item is skipped here instead of thrown, because this loop
        // only reports.
        const auto table = tables.ItemAt(position);
        if (!table) continue;
        if (!isChosen(*table)) {
            reportNotSelected(*table);
            continue;
        }
        const std::string name = readName([&] { return table->Name(); });
        const std::string display = readName([&] { return table->DisplayName(0); });
        m_log.events().tableNotReached(name, display.empty() ? name : display);
    }
}

void ImportSession::reportNotSelected(engine::Table& table) {
    const std::string name = readName([&] { return table.Name(); });
    const std::string display = readName([&] { return table.DisplayName(0); });
    m_log.events().tableNotSelected(name, display.empty() ? name : display);
}

// This runs after a cancel too, and covers every target table, not only the chosen ones.
void ImportSession::rebuildIndexes() {
    m_log.events().rebuildStarted();
    m_log.AddLog("Indizes werden aufgebaut");
    const auto tables = requireObject(m_target->Tables());
    const std::int32_t count = tables->Count();
    for (std::int32_t position = 0; position < count; ++position) {
        m_table = requireObject(tables->ItemAt(position));
        rebuildCurrentTableIndexes();
    }
}

void ImportSession::rebuildCurrentTableIndexes() {
    const auto indexes = requireObject(m_table->Indexes());
    const std::int32_t count = indexes->Count();
    for (std::int32_t position = 0; position < count; ++position) {
        m_index = requireObject(indexes->ItemAt(position));
        const IndexName name{readName([this] { return m_table->Name(); }),
                             readName([this] { return m_index->Name(); })};
        // A missing table while writing the line logs the skip line, and the rebuild is still
        // tried.
        continueAfterMissingTable([this] { writeIndexLine(); });
        std::optional<RunError> failed;
        // A skip during the rebuild becomes this index's failure, so both a duplicate key and a
        // missing table send indexFailed.
        if (const auto skipped =
                continueAfterMissingTable([&] { failed = rebuildCurrentIndex(); })) {
            failed = skipped;
        }
        if (failed) {
            m_log.events().indexFailed(name, *failed);
        } else {
            m_log.events().indexRebuilt(name);
        }
    }
}

std::optional<RunError> ImportSession::rebuildCurrentIndex() {
    try {
        m_index->Rebuild();
        return std::nullopt;
    } catch (const engine::Error& error) {
        // Only a duplicate key is absorbed here; its lines are written and its error is returned
        // so the loop goes on.
        if (error.code() != engine::codes::DuplicateKey) throw;
        const ErrorReport report(error.code(), error.description());
        report.writeTo(m_log);
        return report.toRunError();
    }
}

void ImportSession::writeIndexLine() {
    std::string line = "Tabelle " + m_table->DisplayName(0);
    line += ", Index " + m_index->DisplayName(0);
    m_log.AddLog(line);
}

void ImportSession::close() {
    m_index.reset();
    // The table, index and source go before the closing lines; the target is released after them.
    m_table.reset();
    m_source.reset();
    m_log.AddLog("");
    m_log.AddLog("Schließe Zieldatenbank");
    m_target.reset();
    // Only a cancel changes the closing line and event. m_tableFailed affects the journal alone.
    if (m_cancelled) {
        m_log.AddLog("Der Import wurde abgebrochen.");
        m_log.events().runCancelled();
        return;
    }
    m_log.AddLog("Import erfolgreich abgeschlossen.");
    m_log.events().runFinished();
}

std::optional<RunError> ImportSession::continueAfterMissingTable(
    const std::function<void()>& step) {
    try {
        step();
        return std::nullopt;
    } catch (const engine::Error& error) {
        if (error.code() != engine::codes::NoSuchTable) throw;
        // m_table is the current table of whichever loop called this. In the index loop, that is
        // the index's table.
        m_log.AddLog("Die Tabelle " + m_table->Name() +
                     " ist in der Ziel-DB nicht vorhanden. Tabelle wird übersprungen.");
        // The returned error carries the engine's code and description for the observer events.
        return RunError{error.code(), error.description()};
    }
}

}  // namespace dbcopy
