/*
 * Gives each table of a copy its own RejectsCsv. beginTable opens the file, keep appends to it,
 * and endTable in the header closes it, so keep needs a beginTable before it.
 */
#include "vdb/RejectsFiles.h"

#include <string_view>

namespace vdb {

std::string RejectsFiles::beginTable(const std::string& table,
                                     const std::vector<std::string>& fields) {
    // emplace first destroys any writer left from a previous table, closing its file, and then
    // builds the new one.
    m_file.emplace(tablePath(table), table, fields);
    return m_file->path();
}

void RejectsFiles::keep(const dbcopy::RefusedRecord& record) {
    m_file->write(record);
}

std::string RejectsFiles::tablePath(const std::string& table) const {
    constexpr std::string_view kExtension = ".csv";
    std::string path = m_path;
    if (path.ends_with(kExtension)) path.resize(path.size() - kExtension.size());
    path += '.';
    for (const char c : table) {
        // For example, table "a/b" with --rejects out.csv gives "out.a_b.csv".
        path += std::string_view("<>:\"/\\|?*").find(c) == std::string_view::npos ? c : '_';
    }
    return path + std::string(kExtension);
}

}  // namespace vdb
