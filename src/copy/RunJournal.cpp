/*
 * Keeps the run record in the target: each journal step changes one part of the record and then
 * writes the whole of it again, as CopyRecord's text.
 */
#include "copy/RunJournal.h"

#include "engine/Database.h"

namespace dbcopy {

void RunJournal::begin(engine::Database& target) {
    // A resumed journal starts with m_stored set, so begin leaves alone the record the cut-off run
    // left.
    if (m_stored) return;
    store(target);
    m_stored = true;
}

void RunJournal::emptied(engine::Database& target) {
    m_record.emptying = CopyRecord::Emptying::Done;
    store(target);
}

bool RunJournal::finished(const std::string& table) const {
    const BegunTable* begun = m_record.table(table);
    return begun && begun->finished;
}

void RunJournal::tableBegun(engine::Database& target, const std::string& table,
                            std::int32_t targetBefore) {
    m_record.begun.push_back({table, targetBefore, false});
    store(target);
}

void RunJournal::tableFinished(engine::Database& target, const std::string& table) {
    // An unknown table changes nothing, yet the record is written all the same.
    if (BegunTable* begun = m_record.table(table)) begun->finished = true;
    store(target);
}

void RunJournal::runFinished(engine::Database& target) {
    m_record.finished = true;
    store(target);
}

void RunJournal::store(engine::Database& target) {
    target.SetCopyRecord(m_record.toText());
}

}  // namespace dbcopy
