/*
 * Runs the vdb command line in-process for the tests. Every run builds a Console over two string
 * streams, calls runCommandLine (or, for runCopyWith, the copy command alone), and returns the
 * exit code together with the text of both streams. runVdb adapts the arguments through
 * forFileKind before running them, and runVdbAt routes every question through one
 * ScriptedTerminal. The remaining functions are file helpers and ScopedEnv, which restores an
 * environment variable when it goes out of scope.
 */
#include "VdbRun.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <CLI/CLI.hpp>

#include "TestDatabase.h"
#include "TestPlatform.h"
#include "engine/Utf8Path.h"
#include "vdb/CommandLine.h"
#include "vdb/CopyCommand.h"
#include "vdb/PrivateFile.h"

namespace vdbtest {

// Used by createKunden. ADMIN's password geheim is the one the tests pass with -p.
const char* const kKundenSchema = R"({
  "users": [{"name": "ADMIN", "password": "geheim"}],
  "tables": [{"name": "Kunden", "displayName": "Kundenstamm",
              "fields": [{"name": "ID", "type": "int32"},
                         {"name": "Name", "type": "text", "size": 20},
                         {"name": "Aktiv", "type": "bool"},
                         {"name": "Stufe", "type": "int16"}],
              "indexes": [{"name": "ID", "fields": ["ID"], "unique": true}]}]
})";

RunResult runVdb(const std::vector<std::string>& args, std::function<std::string()> askPassword) {
    return runVdbAsGiven(testsupport::forFileKind(args), std::move(askPassword));
}

RunResult runOnPair(const std::string& command, const std::string& source,
                    const std::string& target, const std::vector<std::string>& extra) {
    std::vector<std::string> args = {command, source, target, "-p", testsupport::kPassword};
    args.insert(args.end(), extra.begin(), extra.end());
    return runVdb(args);
}

RunResult runVdbAsGiven(const std::vector<std::string>& args,
                        std::function<std::string()> askPassword) {
    std::ostringstream out, err;
    vdb::Console console{out, err, std::move(askPassword), nullptr, false, nullptr, nullptr};
    RunResult result;
    result.code = vdb::runCommandLine(args, console);
    result.out = out.str();
    result.err = err.str();
    return result;
}

RunResult runVdbAt(ScriptedTerminal& terminal, const std::vector<std::string>& args) {
    // Records each prompt and hands out the answers front first; once they run out, every further
    // question gets an empty string.
    const auto answer = [&terminal](const std::string& prompt) {
        terminal.prompts.push_back(prompt);
        if (terminal.answers.empty()) return std::string();
        std::string next = terminal.answers.front();
        terminal.answers.erase(terminal.answers.begin());
        return next;
    };
    std::ostringstream out, err;
    // The login's password callback takes no prompt text, so it records a fixed Kennwort: prompt.
    // The two callbacks given answer itself record whatever prompt the tool shows.
    vdb::Console console{out,    err,   [&] { return answer("Kennwort: "); }, nullptr, false,
                         answer, answer};
    RunResult result;
    result.code = vdb::runCommandLine(args, console);
    result.out = out.str();
    result.err = err.str();
    return result;
}

RunResult runCopyWith(const std::vector<std::string>& args,
                      const dbcopy::ServerFactory& createServer) {
    CLI::App app("vdb");
    vdb::CopyArguments arguments;
    vdb::defineCopyCommand(app, arguments);
    // CLI11 takes the vector in reverse order. A parse error is not caught here and reaches the
    // test.
    app.parse(std::vector<std::string>(args.rbegin(), args.rend()));
    std::ostringstream out, err;
    vdb::Console console{out, err, nullptr, nullptr, false, nullptr, nullptr};
    RunResult result;
    result.code =
        vdb::copyCommand(*app.get_subcommands().front(), arguments, console, createServer);
    result.out = out.str();
    result.err = err.str();
    return result;
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(engine::pathFromUtf8(path), std::ios::binary) << text;
}

bool keepsOwnerOnlyFiles(const testsupport::TempDir& dir) {
    const std::string probe = dir.file("zugriffsprobe");
    writeFile(probe, "");
    makeOwnerOnly(probe);
    // Writes an empty probe file, restricts it, and checks whether the tool's own access check
    // then reports it as owner-only.
    return vdb::fileAccessOf(probe) == vdb::FileAccess::OwnerOnly;
}

void createKunden(const testsupport::TempDir& dir, const std::string& path) {
    const std::string schema = dir.file("kunden.json");
    writeFile(schema, kKundenSchema);
    const RunResult created = runVdb({"create", path, "--schema", schema});
    // Throws with the tool's error text, so a failing fixture shows why create refused.
    if (created.code != 0) throw std::runtime_error("create failed: " + created.err);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : m_name(name) {
    // Remembers whether the variable was set and what its value was, so the destructor can restore
    // it or remove it again.
    const char* old = std::getenv(name);
    m_had = old != nullptr;
    if (m_had) m_old = old;
    setEnvironment(name, value);
}

ScopedEnv::~ScopedEnv() {
    setEnvironment(m_name.c_str(), m_had ? m_old.c_str() : nullptr);
}

}  // namespace vdbtest
