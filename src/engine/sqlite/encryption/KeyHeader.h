#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The plain head of an encrypted database file: what is read before anything is decrypted.
//
//   [0, 128 KiB)           copy A of the key header
//   [128 KiB, 256 KiB)     copy B, the same but for its generation
//   [256 KiB, ...)         the SQLite image, page by page encrypted (see CipherVfs.h)
//
// A header is rewritten into the copy that is not the newest, then into the other, each synced,
// so that a write cut off leaves the other copy whole; the whole copy with the highest
// generation counts. Each copy ends with a checksum of itself (which finds a torn write) and,
// before that, a code keyed by the file's data key (which finds a change made without it).
namespace engine::sqlite::key_header {

constexpr std::int64_t kRegionBytes = 256 * 1024;
constexpr std::int64_t kCopyBytes = kRegionBytes / 2;
constexpr std::uint32_t kFormatVersion = 1;
// Per page: a random nonce (24 bytes) and an authentication tag (16 bytes) at its end.
constexpr int kReservedBytes = 40;

constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kFileIdBytes = 16;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kNonceBytes = 24;
constexpr std::size_t kTagBytes = 16;
constexpr std::size_t kSealBytes = 48;  // what sealing to a public key adds
// A slot's owner record before encryption: the user's name and password hash, padded.
constexpr std::size_t kOwnerBytes = 400;
constexpr std::size_t kMaxNameBytes = 255;
constexpr std::size_t kMaxSlots = 200;

// A copy's bytes: its fixed fields, its slots, its code and its checksum (BLAKE2b of all
// before it), then zeros up to kCopyBytes.
constexpr std::size_t kFixedBytes = 80;  // magic .. derivation, before the slots
constexpr std::size_t kSlotBytes = kKeyBytes + kNonceBytes + (kKeyBytes + kTagBytes) +
                                   (kKeyBytes + kSealBytes) + kNonceBytes +
                                   (kOwnerBytes + kTagBytes);
constexpr std::size_t kCodeBytes = 32;
constexpr std::size_t kChecksumBytes = 32;
static_assert(kFixedBytes + kMaxSlots * kSlotBytes + kCodeBytes + kChecksumBytes <=
              static_cast<std::size_t>(kCopyBytes));

// How many of a copy's bytes precede its zeros when it holds slots slots.
constexpr std::size_t copyLength(std::size_t slots) {
    return kFixedBytes + slots * kSlotBytes + kCodeBytes + kChecksumBytes;
}

using Key = std::array<unsigned char, kKeyBytes>;
using FileId = std::array<unsigned char, kFileIdBytes>;
using Salt = std::array<unsigned char, kSaltBytes>;
using Nonce = std::array<unsigned char, kNonceBytes>;
using Code = std::array<unsigned char, kCodeBytes>;

// How the key that opens a slot is derived from a user's name and password (Argon2id).
struct Derivation {
    Salt salt{};
    std::uint64_t passes = 0;
    std::uint64_t memoryBytes = 0;
};

// One user's way in. Their X25519 key pair: the public key in plain, the secret key sealed with
// the key derived from their name and password; the file's data key sealed to the public key
// (so that a new file can be made for them without their password); their name and password
// hash sealed with the file's data key.
struct Slot {
    Key publicKey{};
    Nonce secretNonce{};
    std::array<unsigned char, kKeyBytes + kTagBytes> sealedSecret{};
    std::array<unsigned char, kKeyBytes + kSealBytes> sealedDataKey{};
    Nonce ownerNonce{};
    std::array<unsigned char, kOwnerBytes + kTagBytes> sealedOwner{};
};

struct KeyHeader {
    std::uint64_t generation = 0;
    FileId fileId{};
    std::uint32_t pageSize = 0;
    Derivation derivation;
    std::vector<Slot> slots;
    Code code{};  // keyed by the data key over everything before it (see codedBytes)
};

// Whether bytes, a file's first kRegionBytes (or fewer), begin an encrypted file: either copy
// starts as a key header does.
bool looksEncrypted(std::span<const unsigned char> bytes);

// The newest whole copy in bytes, or nothing when neither is whole and valid. A copy asking for
// more derivation time or memory than a login may cost, or holding impossible sizes, is not
// valid. Never throws but for lack of memory.
std::optional<KeyHeader> newestCopy(std::span<const unsigned char> bytes);

// header as one copy of kCopyBytes, its checksum filled in.
std::vector<unsigned char> copyBytes(const KeyHeader& header);

// The bytes that header.code covers, in the order a copy holds them.
std::vector<unsigned char> codedBytes(const KeyHeader& header);

// The bounds a header's derivation is held to: what libsodium allows at least, and at most
// what a stored password hash may ask for.
bool affordable(const Derivation& derivation);

}  // namespace engine::sqlite::key_header
