#pragma once

#include <cstdint>
#include <span>

namespace engine::sqlite {

struct FileKeys;

// Encrypts and authenticates one page of an encrypted file (XChaCha20-Poly1305): the page's last
// key_header::kReservedBytes bytes, which SQLite leaves unused, take a random nonce and the tag.
// The tag covers the file's id and the page's number, so that a page changed, moved to another
// place or taken from another file does not open.
namespace page_cipher {

// Seals page into sealed (page.size() bytes), which may be page itself.
void seal(std::span<const unsigned char> page, unsigned char* sealed, const FileKeys& keys,
          std::uint32_t pageNumber);

// Opens sealed into page (sealed.size() bytes), which may be sealed itself: the page as it was
// before seal, its reserved bytes zero; false, page untouched, when it was not sealed by seal
// with these keys and number.
bool open(std::span<const unsigned char> sealed, unsigned char* page, const FileKeys& keys,
          std::uint32_t pageNumber);

}  // namespace page_cipher

}  // namespace engine::sqlite
