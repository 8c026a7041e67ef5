/*
 * Reads the newest key header copy from a file's leading bytes and holds it to what a login relies
 * on, throwing WalkFault on any breach; the header must also survive a write and read back byte
 * for byte. Separately, an all-zero checksum in the first copy is replaced by a generic hash of
 * the bytes before it, so that mutated seed fields pass the checksum and reach the parser. Both
 * functions look no further than the first kRegionBytes of the input.
 */
#include "KeyHeaderCheck.h"

#include <sodium.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "WalkFault.h"
#include "engine/sqlite/encryption/KeyHeader.h"

namespace vdbfuzz {

namespace {

namespace key_header = engine::sqlite::key_header;

std::span<const unsigned char> regionOf(const std::string& bytes) {
    // Shorter inputs give a shorter span and longer ones are cut to kRegionBytes, so the parser
    // never reads past the key header region.
    const auto size = std::min<std::size_t>(bytes.size(), key_header::kRegionBytes);
    return {reinterpret_cast<const unsigned char*>(bytes.data()), size};
}

void expect(bool promise, const char* what) {
    if (!promise) throw WalkFault(what);
}

// Where the checksum of the first copy in bytes lies, by the slot count it holds; nothing when
// bytes hold no first copy with a slot count in range, or are too short for it.
std::optional<std::size_t> firstChecksumAt(const std::string& bytes) {
    constexpr std::size_t kSlotCountAt = 12;  // after the magic and the version
    const auto first = regionOf(bytes).first(
        std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(key_header::kCopyBytes)));
    if (!key_header::looksEncrypted(first) || first.size() < kSlotCountAt + 4) return std::nullopt;
    std::uint32_t slots = 0;
    // The slot count is little-endian: bytes 12 to 15 holding 02 00 00 00 give 2.
    for (std::size_t i = 0; i < 4; ++i) slots |= std::uint32_t{first[kSlotCountAt + i]} << (8 * i);
    // A count of zero or above kMaxSlots is refused before copyLength uses it, and so is a copy
    // that runs past the bytes.
    if (slots == 0 || slots > key_header::kMaxSlots || first.size() < key_header::copyLength(slots))
        return std::nullopt;
    return key_header::copyLength(slots) - key_header::kChecksumBytes;
}

}  // namespace

void checkKeyHeader(const std::string& bytes) {
    const auto region = regionOf(bytes);
    const auto header = key_header::newestCopy(region);
    if (!header) return;
    expect(key_header::looksEncrypted(region), "a key header in bytes that do not look encrypted");
    expect(key_header::affordable(header->derivation),
           "a key header whose derivation costs more than a login may");
    expect(!header->slots.empty() && header->slots.size() <= key_header::kMaxSlots,
           "a key header without slots or with too many");
    // Power-of-two test: 8192 & 8191 is 0, while 6144 & 6143 is not.
    expect(header->pageSize >= 4096 && header->pageSize <= 65536 &&
               (header->pageSize & (header->pageSize - 1)) == 0,
           "a key header with an impossible page size");
    const std::vector<unsigned char> copy = key_header::copyBytes(*header);
    const auto again = key_header::newestCopy(copy);
    expect(again && key_header::copyBytes(*again) == copy,
           "a key header that does not read back from its own copy");
}

void mendFirstChecksum(std::string& bytes) {
    const auto at = firstChecksumAt(bytes);
    if (!at) return;
    auto* sum = reinterpret_cast<unsigned char*>(bytes.data()) + *at;
    // Any nonzero checksum is left alone, so real or torn headers reach the parser unchanged.
    if (!std::all_of(sum, sum + key_header::kChecksumBytes, [](unsigned char b) { return b == 0; }))
        return;
    // The hash covers offsets 0 up to the checksum and is written over the zeros in place.
    crypto_generichash(sum, key_header::kChecksumBytes,
                       reinterpret_cast<const unsigned char*>(bytes.data()), *at, nullptr, 0);
}

}  // namespace vdbfuzz
