#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::sqlite {

// Finds the keys that repeat within each of several unique indexes, in memory that stays the
// same however many keys there are: the keys go into tables of a temporary database that keep
// them in order, so that the keys of records read in key order are appended. That database
// keeps a few megabytes of pages in memory; the rest lies in temporary files that the cipher
// layer encrypts, each under a random key of its own, so that no key reaches the disk in plain
// text, whatever the file it came from.
//
// First the keys an index already holds (addHeld), then the keys of the records that would be
// added, in their order (addRecord), then count. Each call throws engine::Error when SQLite
// fails (the disk full); the object is of no further use then.
class RepeatedKeys {
public:
    // The repeats of one index.
    struct Repeats {
        std::int64_t held = 0;     // held keys that repeat another held key
        std::int64_t records = 0;  // record keys that repeat a held key or an earlier record's
        std::int64_t firstPosition = 0;  // the first such record's position; 0 without one
        std::string firstLabel;          // and its label
    };

    explicit RepeatedKeys(std::size_t indexCount);
    ~RepeatedKeys();
    RepeatedKeys(const RepeatedKeys&) = delete;
    RepeatedKeys& operator=(const RepeatedKeys&) = delete;

    // Adds a key that index holds already. Only before the first addRecord.
    void addHeld(std::size_t index, std::string_view key);
    // Adds the key of the record at position (from 1, rising from call to call; the same for
    // every index of one record), which a report names by label.
    void addRecord(std::size_t index, std::string_view key, std::int64_t position,
                   std::string_view label);

    // The repeats of each index, in index order. Ends the adding.
    std::vector<Repeats> count();

private:
    struct Store;
    std::unique_ptr<Store> m_store;
};

}  // namespace engine::sqlite
