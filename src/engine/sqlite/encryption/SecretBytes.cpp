/*
 * Holds a secret in memory from sodium_malloc, zeroed at once, and releases it with sodium_free.
 * Moves hand the pointer over and leave the source holding null and size zero, so the source's
 * destructor has nothing to free.
 */
#include "engine/sqlite/encryption/SecretBytes.h"

#include <sodium.h>

#include <utility>

#include "engine/Error.h"
#include "engine/ErrorCodes.h"
#include "engine/sqlite/catalog/PasswordHash.h"
#include "engine/sqlite/text/Messages.h"

namespace engine::sqlite {

SecretBytes::SecretBytes(std::size_t size) : m_size(size) {
    initSodium();
    m_bytes = static_cast<unsigned char*>(sodium_malloc(size));
    // sodium_malloc returns null when guarded memory cannot be had.
    if (!m_bytes) throw Error(codes::IoError, messages::ioError("kein geschützter Speicher"));
    sodium_memzero(m_bytes, size);
}

SecretBytes::~SecretBytes() {
    sodium_free(m_bytes);  // wipes the memory first
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : m_bytes(std::exchange(other.m_bytes, nullptr)), m_size(std::exchange(other.m_size, 0)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
        // The block held so far is released before this object takes the other's.
        sodium_free(m_bytes);
        m_bytes = std::exchange(other.m_bytes, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

}  // namespace engine::sqlite
