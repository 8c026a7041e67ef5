#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/sqlite/sql/KeyRowBatch.h"

namespace engine::sqlite {

// Inserts KeyRows on a thread of its own, beside the thread that reads records and makes their
// keys. A few batches wait at most, so that memory stays bounded; the batches of one table go
// in in the order they came.
class KeyWriter {
public:
    // tables: the inserts the batches go to, by number; used by this thread alone until finish.
    explicit KeyWriter(std::vector<KeyRowInsert>& tables);
    ~KeyWriter();
    KeyWriter(const KeyWriter&) = delete;
    KeyWriter& operator=(const KeyWriter&) = delete;

    // Hands rows for tables[table] over, waiting while the batches waiting are too many.
    // Throws the engine::Error of an insert that failed before.
    void write(std::size_t table, KeyRows rows);
    // Waits until every batch is in and ends the thread; throws the error of a failed insert.
    void finish();

private:
    void run();
    void stop() noexcept;

    std::vector<KeyRowInsert>& m_tables;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::pair<std::size_t, KeyRows>> m_waiting;
    bool m_finishing = false;
    std::exception_ptr m_failure;
    std::thread m_thread;  // started when the rest is ready
};

}  // namespace engine::sqlite
