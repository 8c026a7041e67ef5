#pragma once

#include <optional>
#include <string>

#include "copy/CopyRecord.h"

namespace engine {
class Database;
class DbServer;
}  // namespace engine

namespace dbcopy {

class FileProbe;
class ImportForm;

// The cut-off run a target holds and that may be resumed, or why none may.
struct CutOffRun {
    std::optional<CopyRecord> run;  // set when the run may be resumed
    std::string refusal;            // one German line otherwise
};

// Checks the run the target recorded against the source (its content, then its path, which
// only chooses the words) and the source login's user. A run that ended, or kept refused
// records (a resume cannot tell them from the records stored), is not resumed. Throws what the
// engine throws.
CutOffRun checkCutOffRun(engine::Database& source, engine::Database& target,
                         const std::string& sourcePath, const std::string& user);

// Opens the form's source read-only and its target (writing nothing) with the run's logins and
// checks as above; a target path without a file holds no run. Throws what the engine throws.
CutOffRun findCutOffRun(engine::DbServer& server, const ImportForm& form, FileProbe& files);

}  // namespace dbcopy
