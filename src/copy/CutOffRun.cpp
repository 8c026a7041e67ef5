/*
 * Decides whether the target database holds a cut-off copy run that may be resumed, and gives back
 * either that run's record or one refusal line. findCutOffRun opens the source and target named in
 * the form, using the run's logins, and passes them to checkCutOffRun. checkCutOffRun reads the
 * record stored in the target and tests it in a fixed order: ended, source content stamp, user,
 * kept rejects. The first test that fails chooses the refusal.
 */
#include "copy/CutOffRun.h"

#include "copy/FileProbe.h"
#include "copy/ImportForm.h"
#include "copy/RequireObject.h"
#include "copy/SameFile.h"
#include "copy/TargetLogin.h"
#include "engine/Database.h"
#include "engine/DbServer.h"
#include "engine/Error.h"

namespace dbcopy {

namespace {

// A refusal never carries a run, so callers tell the two outcomes apart by whether run is set.
CutOffRun refused(std::string reason) {
    return {std::nullopt, std::move(reason)};
}

CutOffRun noRun() {
    return refused("Das Ziel enthält keine abgebrochene Kopie, die fortgesetzt werden kann.");
}

}  // namespace

CutOffRun checkCutOffRun(engine::Database& source, engine::Database& target,
                         const std::string& sourcePath, const std::string& user) {
    std::optional<CopyRecord> run = CopyRecord::fromText(target.CopyRecord());
    // A missing record, one that cannot be read, and one marked finished all get the same "no run"
    // refusal.
    if (!run || run->finished) return noRun();
    const std::string since = " seit der abgebrochenen Kopie vom " + run->startText();
    // Only the content stamp decides whether the run may go on; the path comparison below only
    // chooses between the "source changed" and "other source" wording.
    if (run->sourceStamp != source.ContentStamp()) {
        if (isSameFile(run->source, sourcePath)) {
            return refused("Die Quelle wurde" + since +
                           " geändert; die Kopie kann nicht "
                           "fortgesetzt werden.");
        }
        return refused("Die abgebrochene Kopie im Ziel stammt aus einer anderen Quelle: " +
                       engine::quoted(run->source) + ".");
    }
    if (run->user != user) {
        return refused("Die abgebrochene Kopie wurde mit dem Benutzer " + run->user +
                       " begonnen, nicht mit " + user + ".");
    }
    if (run->keepsRejects) {
        return refused(
            "Die abgebrochene Kopie hat abgewiesene Datensätze aufbewahrt (--rejects); "
            "sie kann nicht fortgesetzt werden.");
    }
    // This is the only return with run set; its refusal is empty.
    return {std::move(run), {}};
}

CutOffRun findCutOffRun(engine::DbServer& server, const ImportForm& form, FileProbe& files) {
    const std::string sourcePath = form.text(FormText::txtDatabase);
    const std::string targetPath = form.text(FormText::txtDatabaseDest);
    // This test comes before either database is opened.
    if (!files.fileExists(targetPath)) return noRun();
    const std::string user = form.text(FormText::txtUsername);
    const auto source = requireObject(server.OpenDatabase(
        sourcePath, user, form.text(FormText::txtPassword), engine::open_flags::Source));
    const Credentials login = targetCredentials(form);
    const auto target = requireObject(
        server.OpenDatabase(targetPath, login.user, login.password, engine::open_flags::Target));
    // The path compared is the form's current source path, not the one stored in the record.
    return checkCutOffRun(*source, *target, sourcePath, user);
}

}  // namespace dbcopy
