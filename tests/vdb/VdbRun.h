#pragma once

#include <functional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "copy/ImportRun.h"

namespace vdbtest {

// What one run of the tool left behind.
struct RunResult {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs the tool's command line in-process, as the tests' kind of files needs it
// (testsupport::forFileKind); askPassword stands for the terminal prompt.
RunResult runVdb(const std::vector<std::string>& args,
                 std::function<std::string()> askPassword = nullptr);
// Runs `vdb COMMAND SOURCE TARGET -p kPassword` followed by extra, as runVdb does.
RunResult runOnPair(const std::string& command, const std::string& source,
                    const std::string& target, const std::vector<std::string>& extra = {});
// Runs it exactly as given.
RunResult runVdbAsGiven(const std::vector<std::string>& args,
                        std::function<std::string()> askPassword = nullptr);

// A terminal for runVdbAt: it answers every question in turn (the login's password, a secret,
// a yes or no alike) and keeps each prompt, "Kennwort: " for the login's.
struct ScriptedTerminal {
    std::vector<std::string> answers;
    std::vector<std::string> prompts;
};

// Runs the tool's command line in-process as on that terminal.
RunResult runVdbAt(ScriptedTerminal& terminal, const std::vector<std::string>& args);

// Runs `vdb copy …` in-process (args begin with "copy") with the run's engine server made by
// createServer, as a fault engine needs.
RunResult runCopyWith(const std::vector<std::string>& args,
                      const dbcopy::ServerFactory& createServer);

// Writes text to path (binary, unchanged).
void writeFile(const std::string& path, const std::string& text);

// Whether the files of dir can be made readable by their owner only (not so for Wine on a Linux
// folder, which keeps no access list of its own).
bool keepsOwnerOnlyFiles(const testsupport::TempDir& dir);
inline constexpr const char* kNoOwnerOnlyFiles =
    "this file system keeps no access list of its own (Wine on a Linux folder)";

// The schema of the test table "Kunden": ID int32 (unique index "ID"), Name text(20),
// Aktiv bool, Stufe int16; user ADMIN / geheim.
extern const char* const kKundenSchema;

// A database at path made by `vdb create` from kKundenSchema.
void createKunden(const testsupport::TempDir& dir, const std::string& path);

// Sets or removes an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    bool m_had;
    std::string m_old;
};

}  // namespace vdbtest
