/*
 * Adds the mutually exclusive --table and --exclude-table options to a command and turns what they
 * collected into a dbcopy::TableChoice. chooseTables resolves each given name against the source's
 * tables through dbcopy::findTable. The names passed on are the ones stored in the source, and an
 * unknown name is a usage error before any copying starts.
 */
#include "vdb/TableOptions.h"

#include <CLI/CLI.hpp>

#include "engine/Database.h"
#include "engine/Error.h"
#include "vdb/CommandError.h"
#include "verify/FindTable.h"

namespace vdb {

namespace {

std::vector<std::string> sourceSpelling(engine::Database& source,
                                        const std::vector<std::string>& names) {
    const auto tables = source.Tables();
    std::vector<std::string> spelt;
    for (const std::string& name : names) {
        // The result carries the name stored in the source, not the one typed.
        const auto table = dbcopy::findTable(*tables, name);
        if (!table) {
            throw UsageError("Die Quelle hat keine Tabelle " + engine::quoted(name) + ".");
        }
        spelt.push_back(table->Name());
    }
    return spelt;
}

// One name per occurrence, so that the positional arguments may follow; repeatable.
CLI::Option* addNameList(CLI::App& command, const char* name, std::vector<std::string>& names,
                         const char* help) {
    // expected(1) with allow_extra_args(false) makes each occurrence take exactly one name, so
    // `--table A DATEI` leaves DATEI for the positional argument. TakeAll keeps every occurrence
    // instead of only the last.
    return command.add_option(name, names, help)
        ->type_name("NAME")
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

}  // namespace

void addTableOptions(CLI::App& command, TableOptions& options) {
    auto* only = addNameList(command, "--table", options.tables,
                             "nur diese Tabelle der Quelle (mehrfach möglich)");
    addNameList(command, "--exclude-table", options.excluded,
                "alle Tabellen der Quelle außer dieser (mehrfach möglich)")
        ->excludes(only);
}

dbcopy::TableChoice chooseTables(engine::Database& source, const TableOptions& options) {
    if (!options.tables.empty()) {
        return dbcopy::TableChoice::only(sourceSpelling(source, options.tables));
    }
    if (!options.excluded.empty()) {
        return dbcopy::TableChoice::allBut(sourceSpelling(source, options.excluded));
    }
    // With neither option given, the default TableChoice is returned.
    return {};
}

}  // namespace vdb
