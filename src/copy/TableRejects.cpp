/*
 * Collects one table's refused records: the first refusal opens the table's file in the store,
 * each refusal is kept and counted, and only the first kLoggedRefusals reach the log; finish
 * closes the file once and reports the rest.
 */
#include "copy/TableRejects.h"

#include <algorithm>
#include <string>
#include <utility>

#include "copy/ErrorReport.h"
#include "copy/RunLog.h"
#include "copy/RunObserver.h"
#include "engine/Error.h"

namespace dbcopy {

TableRejects::TableRejects(RunLog& log, RejectsStore& store, std::string table)
    : m_log(log), m_store(store), m_table(std::move(table)) {}

void TableRejects::refuse(const engine::Error& error, std::int64_t position,
                          std::vector<engine::Variant> values,
                          const std::function<std::vector<std::string>()>& fieldNames) {
    // fieldNames runs only here, and the file name returned is kept for finish's message.
    if (m_count == 0) m_file = m_store.beginTable(m_table, fieldNames());
    m_store.keep({position, error.code(), error.description(), std::move(values)});
    ++m_count;
    if (m_count <= kLoggedRefusals) ErrorReport(error.code(), error.description()).writeTo(m_log);
}

void TableRejects::finish() {
    if (m_count == 0 || m_finished) return;
    m_finished = true;
    m_store.endTable();
    // With 13 refusals, 13 - min(13, 10) gives 3; with 4, it gives 0.
    const std::int64_t unlogged = m_count - std::min(m_count, kLoggedRefusals);
    m_log.AddLog(std::to_string(unlogged) + " weitere abgewiesene Datensätze in " + m_file,
                 LineKind::Rejected);
    m_log.events().recordsRejected({m_count, m_file});
}

}  // namespace dbcopy
