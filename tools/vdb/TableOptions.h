#pragma once

#include <string>
#include <vector>

#include "copy/TableChoice.h"

namespace CLI {
class App;
}

namespace engine {
class Database;
}

namespace vdb {

// The table choice of `vdb copy` and `vdb compare` as the parser fills it.
struct TableOptions {
    std::vector<std::string> tables;    // --table: only these
    std::vector<std::string> excluded;  // --exclude-table: all but these
};

// Adds --table and --exclude-table (each repeatable, the one excluding the other) to command.
void addTableOptions(CLI::App& command, TableOptions& options);

// The choice the options give, each name spelt as source's table collection spells it (found as
// the engine finds a table by name). Every table without either option. Throws UsageError for a
// name source has no table of, and engine::Error when source cannot be read.
dbcopy::TableChoice chooseTables(engine::Database& source, const TableOptions& options);

}  // namespace vdb
