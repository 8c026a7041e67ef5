#pragma once

#include <string>
#include <vector>

namespace vdb {

// One rule of a map file as written: "Kunden.Name1 = Kunden.Firma" carries a field,
// "Adressen = Kontakte" a table. Names are as the file spells them.
struct MapLine {
    int line = 0;  // 1-based
    std::string sourceTable;
    std::string sourceField;  // empty for a table rule
    std::string targetTable;
    std::string targetField;  // empty for a table rule
};

// The rules of the map file at path (UTF-8, one rule a line, "#" starts a comment, blank lines
// ignored), in file order. Throws UsageError naming the file, and the line and reason of a line
// that cannot be read (mapFileError); a file that cannot be read at all is named alone.
std::vector<MapLine> readMapFile(const std::string& path);

// "Zuordnungsdatei „PATH“, Zeile N: REASON"
std::string mapFileError(const std::string& path, int line, const std::string& reason);

}  // namespace vdb
