#pragma once

#include <cstdint>
#include <span>

namespace engine::sqlite {

struct FileKeys;

// Encrypts and authenticates one page of an encrypted file in place (XChaCha20-Poly1305): the
// page's last key_header::kReservedBytes bytes, which SQLite leaves unused, take a random nonce
// and the tag. The tag covers the file's id and the page's number, so that a page changed,
// moved to another place or taken from another file does not open.
namespace page_cipher {

void seal(std::span<unsigned char> page, const FileKeys& keys, std::uint32_t pageNumber);

// The page as it was before seal, its reserved bytes zero; false when it was not sealed by seal
// with these keys and number.
bool open(std::span<unsigned char> page, const FileKeys& keys, std::uint32_t pageNumber);

}  // namespace page_cipher

}  // namespace engine::sqlite
