#pragma once

#include <optional>
#include <string>
#include <vector>

#include "copy/RejectsStore.h"
#include "vdb/RejectsCsv.h"

namespace vdb {

// The files of `vdb copy --rejects DATEI.csv`: the refused records of each table in a file of
// their own beside DATEI, made at the table's first refusal (tablePath).
class RejectsFiles : public dbcopy::RejectsStore {
public:
    explicit RejectsFiles(std::string path) : m_path(std::move(path)) {}

    std::string beginTable(const std::string& table,
                           const std::vector<std::string>& fields) override;
    void keep(const dbcopy::RefusedRecord& record) override;
    void endTable() noexcept override { m_file.reset(); }

    // DATEI without ".csv", then "." + table + ".csv"; a character that no file name may hold
    // becomes "_".
    std::string tablePath(const std::string& table) const;

private:
    std::string m_path;
    std::optional<RejectsCsv> m_file;  // the table's file while one is begun
};

}  // namespace vdb
