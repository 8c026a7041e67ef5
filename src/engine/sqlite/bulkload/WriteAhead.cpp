/*
 * The caller packs records into m_filling through queue. Every kChunkRecords records, handOver
 * moves the chunk onto m_queued, waiting while kQueuedChunks are already there, and takes a stored
 * chunk back from m_free. The writer thread in run stores chunks in order: a run of
 * kStoredTogether records of one table goes in one statement, and any other record goes alone,
 * inside batches committed by count or time. A failure is kept under the mutex and flagged in
 * m_failed, and the writer then skips the rest of each chunk until settle rethrows it.
 */
#include "engine/sqlite/bulkload/WriteAhead.h"

#include <algorithm>
#include <span>
#include <utility>

#include "engine/sqlite/bulkload/TableState.h"

namespace engine::sqlite {

namespace {

// Reads back the records queue wrote, one at a time; the texts point into the chunk.
class Unpacker {
public:
    explicit Unpacker(const ByteBuffer& bytes) : m_next(bytes.bytes().data()) {}

    // Appends the next record's values, one per field of table, to values.
    void next(const TableState& table, std::vector<StoredView>& values) {
        // The record's fields follow any records already in values, so a run hands storeTogether
        // its records back to back.
        const std::size_t first = values.size();
        values.resize(first + table.def().fields.size());
        record_bytes::read(record_bytes::takeRecord(m_next), std::span(values).subspan(first));
    }

private:
    const char* m_next;
};

}  // namespace

WriteAhead::WriteAhead(Connection& connection, KeepAlive& keepAlive)
    : m_connection(connection), m_keepAlive(keepAlive), m_thread([this] { run(); }) {}

WriteAhead::~WriteAhead() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_work.notify_one();
    m_thread.join();
    // The batch is dropped only after the writer has stopped, so the two threads never use it at
    // once.
    m_batch.reset();
}

void WriteAhead::queue(TableState& table, std::span<const char> values) {
    m_filling.tables.push_back(&table);
    record_bytes::appendRecord(m_filling.bytes, values);
    // A partly filled chunk stays with the caller until settle hands it over.
    if (m_filling.tables.size() == kChunkRecords) handOver();
}

void WriteAhead::settle() {
    handOver();
    // The wait ends once the queue is empty and the writer holds no chunk, so every record queued
    // has been stored or dropped.
    m_keepAlive.waitUntil([this](std::chrono::milliseconds interval) {
        std::unique_lock lock(m_mutex);
        return m_idle.wait_for(lock, interval, [this] { return m_queued.empty() && !m_storing; });
    });
    std::exception_ptr failure;
    {
        std::lock_guard lock(m_mutex);
        // The failure is taken and the flag cleared together, so the caller queues normally again
        // after the throw.
        failure = std::exchange(m_failure, nullptr);
        m_failed.store(false, std::memory_order_relaxed);
    }
    if (failure) std::rethrow_exception(failure);
}

void WriteAhead::commitBatch() {
    if (!m_batch) return;
    try {
        // A commit may fold the log back into the file.
        m_keepAlive.runAside([this] { m_batch->commit(); });
    } catch (...) {
        // The batch is dropped after a failed commit too, so the next store begins a new one.
        m_batch.reset();
        throw;
    }
    m_batch.reset();
}

void WriteAhead::handOver() {
    if (m_filling.tables.empty()) return;
    m_keepAlive.waitUntil([this](std::chrono::milliseconds interval) {
        std::unique_lock lock(m_mutex);
        return m_idle.wait_for(lock, interval, [this] { return m_queued.size() < kQueuedChunks; });
    });
    {
        std::lock_guard lock(m_mutex);
        m_queued.push_back(std::move(m_filling));
        m_filling = freshChunk();
    }
    m_work.notify_one();
}

WriteAhead::Chunk WriteAhead::freshChunk() {
    if (m_free.empty()) return {};
    Chunk chunk = std::move(m_free.back());
    m_free.pop_back();
    // Clearing keeps the capacity of both vectors, so a recycled chunk allocates nothing again.
    chunk.tables.clear();
    chunk.bytes.clear();
    return chunk;
}

void WriteAhead::run() {
    KeepAlive::markEngineThread();
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [this] { return m_stop || !m_queued.empty(); });
        // The thread returns only once the queue is empty: m_stop alone leaves the queued chunks
        // to be stored first.
        if (m_queued.empty()) return;
        Chunk chunk = std::move(m_queued.front());
        m_queued.pop_front();
        m_storing = true;
        lock.unlock();
        storeChunk(chunk);
        lock.lock();
        m_free.push_back(std::move(chunk));
        m_storing = false;
        m_idle.notify_all();
    }
}

void WriteAhead::storeChunk(const Chunk& chunk) {
    Unpacker records(chunk.bytes);
    for (std::size_t next = 0; next < chunk.tables.size();) {
        // After a failure the rest of the chunk is skipped, and only the first failure comes out
        // of settle.
        if (failed()) return;
        const std::size_t count = storedTogetherAt(chunk, next) ? TableState::kStoredTogether : 1;
        m_views.clear();
        // A run shares the first record's table, which storedTogetherAt has checked for every
        // record in it.
        for (std::size_t i = 0; i < count; ++i) records.next(*chunk.tables[next + i], m_views);
        store(*chunk.tables[next], count);
        next += count;
    }
}

bool WriteAhead::storedTogetherAt(const Chunk& chunk, std::size_t first) const {
    const std::size_t end = first + TableState::kStoredTogether;
    // With no batch open, store begins one with zero records.
    const int inBatch = m_batch ? m_batchRecords : 0;
    // With 4990 records in the batch, 4990 + 16 exceeds 5000, so records go one by one until the
    // batch commits at 5000.
    if (end > chunk.tables.size() || inBatch + TableState::kStoredTogether > kBatchRecords) {
        return false;
    }
    const auto tables = std::span(chunk.tables).subspan(first, TableState::kStoredTogether);
    return std::all_of(tables.begin(), tables.end(),
                       [&](const TableState* table) { return table == tables.front(); });
}

void WriteAhead::store(TableState& table, std::size_t records) {
    try {
        if (!m_batch) {
            m_batch.emplace(m_connection);
            m_batchRecords = 0;
            m_batchStart = std::chrono::steady_clock::now();
        }
        if (records == 1) {
            table.store(m_views);
        } else {
            table.storeTogether(m_views);
        }
    } catch (...) {
        // SQLite may have rolled the whole batch back; then nothing is left to undo.
        if (m_connection.autocommit()) m_batch.reset();
        recordFailure();
        return;
    }
    // The batch commits at kBatchRecords, or at kBatchTime when a multiple of 64 was crossed:
    // going from 60 to 76 records crosses 64, so the clock is read.
    const int before = m_batchRecords;
    m_batchRecords += static_cast<int>(records);
    // The clock is read every 64 records only: a record takes microseconds.
    if (m_batchRecords < kBatchRecords &&
        (m_batchRecords / 64 == before / 64 ||
         std::chrono::steady_clock::now() - m_batchStart < kBatchTime)) {
        return;
    }
    try {
        m_batch->commit();
    } catch (...) {
        recordFailure();
    }
    // After any commit, successful or not, the next store begins a new batch.
    m_batch.reset();
}

void WriteAhead::recordFailure() noexcept {
    std::lock_guard lock(m_mutex);
    if (!m_failure) m_failure = std::current_exception();
    m_failed.store(true, std::memory_order_relaxed);
}

}  // namespace engine::sqlite
