/*
 * Runs a queue of (table number, KeyRows) between the producer calling write and one thread in run
 * that inserts each batch through tables[table] in arrival order. Both sides share m_waiting,
 * m_finishing and m_failure under m_mutex and wake each other through m_changed. finish and the
 * destructor let the thread insert what still waits, then join it.
 */
#include "engine/sqlite/sql/KeyWriter.h"

namespace engine::sqlite {

namespace {

// Batches that may wait for the writing thread.
constexpr std::size_t kMostWaiting = 16;

}  // namespace

KeyWriter::KeyWriter(std::vector<KeyRowInsert>& tables)
    : m_tables(tables), m_thread([this] { run(); }) {}

KeyWriter::~KeyWriter() {
    stop();
}

void KeyWriter::write(std::size_t table, KeyRows rows) {
    std::unique_lock lock(m_mutex);
    // A failure also ends the wait, so the producer gets the error instead of blocking forever on
    // a full queue.
    m_changed.wait(lock, [&] { return m_waiting.size() < kMostWaiting || m_failure; });
    if (m_failure) std::rethrow_exception(m_failure);
    m_waiting.emplace_back(table, std::move(rows));
    m_changed.notify_all();
}

void KeyWriter::finish() {
    stop();
    if (m_failure) std::rethrow_exception(m_failure);
}

void KeyWriter::stop() noexcept {
    {
        const std::lock_guard lock(m_mutex);
        m_finishing = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void KeyWriter::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return !m_waiting.empty() || m_finishing; });
        // Returns only once the queue is empty, so batches queued before stop still go in.
        if (m_waiting.empty()) return;
        auto [table, rows] = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_changed.notify_all();
        lock.unlock();
        try {
            m_tables.at(table).insert(rows);
        } catch (...) {
            lock.lock();
            m_failure = std::current_exception();
            // Every batch after the first failure is dropped; clearing and notifying frees a write
            // blocked on a full queue.
            m_waiting.clear();
            m_changed.notify_all();
            return;
        }
        lock.lock();
    }
}

}  // namespace engine::sqlite
