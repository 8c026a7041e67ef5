#include "engine/sqlite/RepeatedKeys.h"

#include <gtest/gtest.h>

#include <string>

#include "FaultVfs.h"
#include "engine/Error.h"

// The keys that repeat in unique indexes, found among more keys than the store keeps in memory,
// and none of them written to the disk in plain text.
namespace {

using engine::sqlite::RepeatedKeys;

// Far more keys than the store's page cache and sort memory hold.
constexpr int kHeld = 100'000;
constexpr int kRecords = 100'000;

std::string heldKey(int number) {
    return "Schlüssel-Ziel-" + std::to_string(number);
}

// Falling with the position, so that the keys' order is not the records' order.
std::string recordKey(int position) {
    return "Schlüssel-Quelle-" + std::to_string(kRecords - position);
}

std::string label(int position) {
    return "Datensatz-" + std::to_string(position);
}

TEST(RepeatedKeys, CountsRepeatsOfHeldAndEarlierKeysAndNamesTheFirstWithoutWritingAKeyPlain) {
    testsupport::FaultVfs disk;
    disk.keepWrites();
    RepeatedKeys keys(2);
    for (int number = 0; number < kHeld; ++number) keys.addHeld(0, heldKey(number));
    keys.addHeld(0, heldKey(5));
    keys.addHeld(0, heldKey(5));
    keys.addHeld(1, "Düsseldorf");
    for (int position = 1; position <= kRecords; ++position) {
        // Position 70,000 repeats position 20,000, position 40,000 a key the index holds.
        const std::string key = position == 70'000   ? recordKey(20'000)
                                : position == 40'000 ? heldKey(12)
                                                     : recordKey(position);
        keys.addRecord(0, key, position, label(position));
        if (position == 60'000 || position == 90'000) {
            keys.addRecord(1, "Düsseldorf", position, label(position));
        }
    }

    const auto repeats = keys.count();
    ASSERT_EQ(repeats.size(), 2u);
    EXPECT_EQ(repeats[0].held, 2);
    EXPECT_EQ(repeats[0].records, 2);
    EXPECT_EQ(repeats[0].firstPosition, 40'000);
    EXPECT_EQ(repeats[0].firstLabel, label(40'000));
    EXPECT_EQ(repeats[1].held, 0);
    EXPECT_EQ(repeats[1].records, 2);
    EXPECT_EQ(repeats[1].firstPosition, 60'000);
    EXPECT_EQ(repeats[1].firstLabel, label(60'000));

    const auto temporary = disk.written(testsupport::FileKind::Temporary);
    EXPECT_GT(temporary.files, 0) << "the keys stayed in memory";
    for (const std::string plain : {"Schlüssel-", "Datensatz-", "Düsseldorf"}) {
        EXPECT_EQ(temporary.bytes.find(plain), std::string::npos) << plain;
    }
    for (const auto kind : {testsupport::FileKind::Database, testsupport::FileKind::Journal,
                            testsupport::FileKind::Other}) {
        EXPECT_EQ(disk.written(kind).files, 0);
    }
}

// The keys go in on a thread of their own: its failure must reach the caller, not hang it.
TEST(RepeatedKeys, AFullDiskEndsTheAddingWithAnEngineError) {
    testsupport::FaultVfs disk;
    RepeatedKeys keys(1);
    disk.failWritesFrom(1);
    EXPECT_THROW(
        {
            for (int number = 0; number < kHeld; ++number) keys.addHeld(0, heldKey(number));
            for (int position = 1; position <= kRecords; ++position) {
                keys.addRecord(0, recordKey(position), position, label(position));
            }
            keys.count();
        },
        engine::Error);
    EXPECT_GT(disk.failedWrites(), 0);
}

}  // namespace
