#pragma once

#include <string>
#include <vector>

#include "copy/CopyMap.h"
#include "vdb/MapFile.h"

namespace engine {
class Database;
}

namespace vdb {

// The rules read from the map file at path, checked against source and target and spelt as
// they spell their tables and fields (found as the engine finds names). target is the source
// itself when the copy would create the target from it. Throws UsageError (mapFileError) for a
// rule whose source table or field, or whose target table or field, does not exist, a field rule
// into another table than its source table goes to, and a second rule for one table, one source
// field or one target field; engine::Error when a database cannot be read.
dbcopy::CopyMap checkMap(const std::string& path, const std::vector<MapLine>& lines,
                         engine::Database& source, engine::Database& target);

}  // namespace vdb
