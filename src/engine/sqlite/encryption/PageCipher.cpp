/*
 * Encrypts a page's content, the bytes before its reserved tail, into the same span of the output
 * and writes the nonce and tag into that tail. open reverses this and fails on any mismatch. Both
 * bind the tag to the same associated data from boundTo, the file id followed by the page number,
 * so seal and open must be given the same keys and number.
 */
#include "engine/sqlite/encryption/PageCipher.h"

#include <sodium.h>

#include <array>
#include <cstring>

#include "engine/sqlite/encryption/FileKeys.h"

namespace engine::sqlite::page_cipher {

namespace {

using key_header::kNonceBytes;
using key_header::kReservedBytes;
using key_header::kTagBytes;

// The file id followed by four bytes of page number.
constexpr std::size_t kBoundBytes = key_header::kFileIdBytes + 4;

std::array<unsigned char, kBoundBytes> boundTo(const FileKeys& keys, std::uint32_t pageNumber) {
    std::array<unsigned char, kBoundBytes> bound;
    std::memcpy(bound.data(), keys.header.fileId.data(), keys.header.fileId.size());
    for (std::size_t i = 0; i < 4; ++i) {
        // Little-endian: page 258 (0x102) gives the bytes 02 01 00 00 after the id.
        bound[key_header::kFileIdBytes + i] = static_cast<unsigned char>(pageNumber >> (8 * i));
    }
    return bound;
}

}  // namespace

void seal(std::span<const unsigned char> page, unsigned char* sealed, const FileKeys& keys,
          std::uint32_t pageNumber) {
    // page.size() must exceed kReservedBytes; with the 16384-byte pages that writeDatabaseFile
    // sets, content is 16384 - kReservedBytes.
    const std::size_t content = page.size() - kReservedBytes;
    // The nonce starts the reserved tail and the tag follows it, so the tail must hold kNonceBytes
    // + kTagBytes.
    unsigned char* nonce = sealed + content;
    unsigned char* tag = nonce + kNonceBytes;
    // A fresh nonce on every seal, so sealing the same page twice gives different bytes.
    randombytes_buf(nonce, kNonceBytes);
    const auto bound = boundTo(keys, pageNumber);
    // Writing the nonce first is harmless when sealed is page: it overwrites only the tail, which
    // is not part of the encrypted content.
    crypto_aead_xchacha20poly1305_ietf_encrypt_detached(sealed, tag, nullptr, page.data(), content,
                                                        bound.data(), bound.size(), nullptr, nonce,
                                                        keys.pageKey.data());
}

bool open(std::span<const unsigned char> sealed, unsigned char* page, const FileKeys& keys,
          std::uint32_t pageNumber) {
    const std::size_t content = sealed.size() - kReservedBytes;
    const unsigned char* nonce = sealed.data() + content;
    const unsigned char* tag = nonce + kNonceBytes;
    const auto bound = boundTo(keys, pageNumber);
    if (crypto_aead_xchacha20poly1305_ietf_decrypt_detached(page, nullptr, sealed.data(), content,
                                                            tag, bound.data(), bound.size(), nonce,
                                                            keys.pageKey.data()) != 0) {
        // Any changed byte, another page number, another file id or another key ends here.
        return false;
    }
    // SQLite sees the bytes it left unused as it left them: zero. Its log checksums cover them.
    std::memset(page + content, 0, kReservedBytes);
    return true;
}

}  // namespace engine::sqlite::page_cipher
