/*
 * Encodes and decodes the copies of a key header. codedBytes writes the fields in a fixed
 * little-endian order, and readCopy reads them back in the same order. copyBytes appends the
 * data-key code and an unkeyed BLAKE2b checksum, then pads the copy to kCopyBytes. newestCopy
 * validates both halves of the region and keeps the whole copy with the higher generation.
 * affordable bounds the password derivation that a stored header may demand.
 */
#include "engine/sqlite/encryption/KeyHeader.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace engine::sqlite::key_header {

namespace {

constexpr std::string_view kMagic = "VDB-KEYS";

// Little-endian fields, one after the other.
class Writer {
public:
    void bytes(std::span<const unsigned char> data) {
        m_out.insert(m_out.end(), data.begin(), data.end());
    }
    // Writes the lowest byte first. For example, 0x0102 at width 4 becomes 02 01 00 00.
    void number(std::uint64_t value, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i)
            m_out.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
    std::vector<unsigned char>& out() { return m_out; }

private:
    std::vector<unsigned char> m_out;
};

class Reader {
public:
    explicit Reader(std::span<const unsigned char> in) : m_in(in) {}
    template <std::size_t N>
    void bytes(std::array<unsigned char, N>& into) {
        std::memcpy(into.data(), m_in.data() + m_at, N);
        m_at += N;
    }
    // The inverse of Writer::number, reading width bytes low byte first from the current position.
    std::uint64_t number(std::size_t width) {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i) value |= std::uint64_t{m_in[m_at + i]} << (8 * i);
        m_at += width;
        return value;
    }

private:
    std::span<const unsigned char> m_in;
    std::size_t m_at = 0;
};

void writeSlot(Writer& out, const Slot& slot) {
    out.bytes(slot.publicKey);
    out.bytes(slot.secretNonce);
    out.bytes(slot.sealedSecret);
    out.bytes(slot.sealedDataKey);
    out.bytes(slot.ownerNonce);
    out.bytes(slot.sealedOwner);
}

Slot readSlot(Reader& in) {
    Slot slot;
    in.bytes(slot.publicKey);
    in.bytes(slot.secretNonce);
    in.bytes(slot.sealedSecret);
    in.bytes(slot.sealedDataKey);
    in.bytes(slot.ownerNonce);
    in.bytes(slot.sealedOwner);
    return slot;
}

Code checksumOf(std::span<const unsigned char> bytes) {
    Code sum;
    crypto_generichash(sum.data(), sum.size(), bytes.data(), bytes.size(), nullptr, 0);
    return sum;
}

bool isPageSize(std::uint32_t size) {
    // Accepts powers of two from 4096 to 65536. For example, 8192 passes, while 6144 fails because
    // 6144 & 6143 is 4096.
    return size >= 4096 && size <= 65536 && (size & (size - 1)) == 0;
}

// The copy at bytes, when it is whole and valid.
std::optional<KeyHeader> readCopy(std::span<const unsigned char> bytes) {
    if (bytes.size() < kFixedBytes || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) {
        return std::nullopt;
    }
    Reader in(bytes.subspan(kMagic.size()));
    const std::uint64_t version = in.number(4);
    const std::uint64_t slotCount = in.number(4);
    // A copy with zero slots is rejected, as is one with more than kMaxSlots slots.
    if (version != kFormatVersion || slotCount == 0 || slotCount > kMaxSlots) return std::nullopt;
    if (bytes.size() < copyLength(slotCount)) return std::nullopt;
    // The fixed fields add up to 80 bytes: magic 8, version 4, slot count 4, generation 8, file id
    // 16, page size 4, reserved 4, salt 16, passes 8 and memory 8. Each slot adds 624 bytes, so
    // one slot gives a coded length of 704.
    const std::size_t coded = kFixedBytes + slotCount * kSlotBytes;
    Code stored;
    // The checksum follows the 32-byte code. With one slot it lies at bytes 736 to 767, and it
    // covers the first 736 bytes.
    std::memcpy(stored.data(), bytes.data() + coded + sizeof(Code), stored.size());
    if (sodium_memcmp(stored.data(), checksumOf(bytes.first(coded + sizeof(Code))).data(),
                      stored.size()) != 0) {
        return std::nullopt;
    }
    KeyHeader header;
    header.generation = in.number(8);
    in.bytes(header.fileId);
    header.pageSize = static_cast<std::uint32_t>(in.number(4));
    const std::uint64_t reserved = in.number(4);
    in.bytes(header.derivation.salt);
    header.derivation.passes = in.number(8);
    header.derivation.memoryBytes = in.number(8);
    // The fields are parsed only after the checksum matches. A torn copy is therefore never read
    // field by field.
    if (!isPageSize(header.pageSize) || reserved != kReservedBytes ||
        !affordable(header.derivation)) {
        return std::nullopt;
    }
    for (std::uint64_t i = 0; i < slotCount; ++i) header.slots.push_back(readSlot(in));
    in.bytes(header.code);
    return header;
}

}  // namespace

bool looksEncrypted(std::span<const unsigned char> bytes) {
    const auto startsCopy = [&](std::size_t at) {
        return bytes.size() >= at + kMagic.size() &&
               std::equal(kMagic.begin(), kMagic.end(), bytes.begin() + static_cast<long>(at));
    };
    // Only the magic at either copy's start is checked, nothing more. A file whose copy A is torn
    // still counts as encrypted through copy B.
    return startsCopy(0) || startsCopy(kCopyBytes);
}

std::optional<KeyHeader> newestCopy(std::span<const unsigned char> bytes) {
    // Copy A is at most the first kCopyBytes. Copy B is read only when bytes reach past that
    // point.
    std::optional<KeyHeader> newest =
        readCopy(bytes.first(std::min<std::size_t>(bytes.size(), kCopyBytes)));
    if (bytes.size() > static_cast<std::size_t>(kCopyBytes)) {
        std::optional<KeyHeader> other = readCopy(bytes.subspan(kCopyBytes));
        // Copy B wins only with a strictly higher generation, so on a tie copy A is kept.
        if (other && (!newest || other->generation > newest->generation)) newest = std::move(other);
    }
    return newest;
}

std::vector<unsigned char> codedBytes(const KeyHeader& header) {
    Writer out;
    out.bytes(std::span(reinterpret_cast<const unsigned char*>(kMagic.data()), kMagic.size()));
    out.number(kFormatVersion, 4);
    out.number(header.slots.size(), 4);
    out.number(header.generation, 8);
    out.bytes(header.fileId);
    out.number(header.pageSize, 4);
    out.number(kReservedBytes, 4);
    out.bytes(header.derivation.salt);
    out.number(header.derivation.passes, 8);
    out.number(header.derivation.memoryBytes, 8);
    for (const Slot& slot : header.slots) writeSlot(out, slot);
    return std::move(out.out());
}

std::vector<unsigned char> copyBytes(const KeyHeader& header) {
    std::vector<unsigned char> bytes = codedBytes(header);
    bytes.insert(bytes.end(), header.code.begin(), header.code.end());
    const Code sum = checksumOf(bytes);
    bytes.insert(bytes.end(), sum.begin(), sum.end());
    // Zero-pads to kCopyBytes, so each copy fills its half of the region exactly.
    bytes.resize(static_cast<std::size_t>(kCopyBytes), 0);
    return bytes;
}

// Both the pass count and the memory must lie between libsodium's minimum and its moderate limits.
bool affordable(const Derivation& derivation) {
    return derivation.passes >= crypto_pwhash_OPSLIMIT_MIN &&
           derivation.passes <= crypto_pwhash_OPSLIMIT_MODERATE &&
           derivation.memoryBytes >= crypto_pwhash_MEMLIMIT_MIN &&
           derivation.memoryBytes <= crypto_pwhash_MEMLIMIT_MODERATE;
}

}  // namespace engine::sqlite::key_header
