#pragma once

#include <ostream>
#include <string>

#include "engine/sqlite/SqliteEngine.h"

namespace vdb {

// `vdb create FILE --schema SCHEMA.json [--unencrypted]`: writes a new, empty database of this
// protection with the tables, indexes and users of the schema file and reports it on out. Throws
// CommandError for an unreadable or malformed schema file, engine::Error for an existing file
// (FileExists) or a schema the engine refuses.
void createCommand(const std::string& file, const std::string& schemaFile,
                   engine::sqlite::Protection protection, std::ostream& out);

}  // namespace vdb
