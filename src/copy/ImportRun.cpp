/*
 * Carries out one import each time RunImport is called. It first refuses a target path that names
 * the source file. It then builds the run's journal from a pending resume record, or from a new
 * record made from the form and the options set earlier. The steps are handed to ImportSession,
 * which works with a TableCopy that shares the cancel flag and the rejects store. The engine
 * server comes from the factory on first need and is kept for later runs. Session failures go to
 * the log and to observers, and failures of the log itself are dropped. Each run clears the resume
 * record and the cancel request, so each applies to one run only.
 */
#include "copy/ImportRun.h"

#include <chrono>
#include <utility>

#include "copy/ErrorReport.h"
#include "copy/ImportForm.h"
#include "copy/ImportSession.h"
#include "copy/RunErrorCodes.h"
#include "copy/RunJournal.h"
#include "copy/RunLog.h"
#include "copy/SameFile.h"
#include "copy/TableCopy.h"
#include "engine/DbServer.h"
#include "engine/Error.h"
#include "log/ProgressLog.h"

namespace dbcopy {

ImportRun::ImportRun(ImportForm& form, ProgressLog& log, RecordYield& yield, FileProbe& files,
                     ServerFactory createServer)
    : m_form(form),
      m_log(log),
      m_yield(yield),
      m_files(files),
      m_createServer(std::move(createServer)) {}

ImportRun::~ImportRun() = default;

void ImportRun::RunImport() {
    // The session reaches the observers in m_events through this log, by calling log.events().
    RunLog log(m_log, m_events);
    try {
        m_events.runStarted(m_form.text(FormText::txtDatabase),
                            m_form.text(FormText::txtDatabaseDest));
        if (!refuseSameFile(log)) {
            // The record is moved out of m_resume, which still holds a moved-from value until the
            // reset at the end.
            RunJournal journal = m_resume ? RunJournal::resume(*std::move(m_resume))
                                          : RunJournal::newRun(newRecord());
            const CopyRecord& record = journal.record();
            // TableCopy and the session keep references into the journal's record (its map and
            // tables). They are declared after the journal, so they are destroyed before it.
            TableCopy tableCopy(log, m_yield, m_cancel, record.map, m_rejects);
            ImportSession session(
                m_form, log, tableCopy, m_files, [this]() -> engine::DbServer& { return server(); },
                record.tables, record.map, m_cancel, journal);
            try {
                session.run();
            } catch (...) {
                // Reported while the session still holds its references; they go afterwards.
                reportFailure(ErrorReport::fromCurrentException(), log);
            }
        }
    } catch (...) {
        // The log itself failed, so nothing is left to report to; the run still ends normally.
    }
    // This runs after success, refusal and failure alike, so neither a resume request nor a cancel
    // request carries over into the next run.
    m_resume.reset();
    m_cancel.store(false);
}

// sourceStamp and chosenTables are left unset here; the session's beginJournal fills them before
// the first change to the target.
CopyRecord ImportRun::newRecord() const {
    CopyRecord record;
    record.source = m_form.text(FormText::txtDatabase);
    record.user = m_form.text(FormText::txtUsername);
    record.startedAt = secondsSinceEpoch(std::chrono::system_clock::now());
    // A non-zero delete option marks emptying as Pending. A resumed run empties only while the
    // record still says Pending.
    if (m_form.deleteOption() != 0) record.emptying = CopyRecord::Emptying::Pending;
    record.tables = m_tables;
    record.map = m_map;
    // Any rejects store makes the record say it keeps rejects, and checkCutOffRun refuses to
    // resume such a record.
    record.keepsRejects = m_rejects != nullptr;
    return record;
}

// This check runs before any database is opened. On a match, observers get runFailed with
// codes::SameFile and no session is started.
bool ImportRun::refuseSameFile(RunLog& log) {
    if (!isSameFile(m_form.text(FormText::txtDatabase), m_form.text(FormText::txtDatabaseDest))) {
        return false;
    }
    const ErrorReport refusal(
        codes::SameFile,
        "Quell- und Zieldatenbank sind dieselbe Datei. Der Import wird nicht ausgeführt.");
    log.AddLog(refusal.description(), LineKind::Refusal);
    m_events.runFailed(refusal.toRunError());
    return true;
}

engine::DbServer& ImportRun::server() {
    // The factory is asked again on every call while no server is held. An empty factory, or one
    // that returns null, leads to the throw below.
    if (!m_server && m_createServer) m_server = m_createServer();
    if (!m_server) {
        throw engine::Error(codes::NoServer, "Das Datenbankmodul konnte nicht gestartet werden.");
    }
    return *m_server;
}

void ImportRun::reportFailure(const ErrorReport& error, RunLog& log) {
    // The hint depends only on the target user field being empty, whatever the error was.
    if (m_form.text(FormText::txtDestUser).empty()) {
        log.AddLog("Geben Sie einen gültigen Benutzernamen für die Ziel-DB an",
                   LineKind::LoginHint);
    }
    error.writeTo(log);
    m_events.runFailed(error.toRunError());
}

}  // namespace dbcopy
