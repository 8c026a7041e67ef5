#pragma once

#include <cstddef>

namespace engine::sqlite {

// A key or other secret in guarded memory: locked against being swapped out, fenced by pages
// that trap any access past its ends, and wiped when released. Move-only.
class SecretBytes {
public:
    // size bytes, zeroed. Throws engine::Error (IoError) when no such memory can be had.
    explicit SecretBytes(std::size_t size);
    ~SecretBytes();
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    unsigned char* data() noexcept { return m_bytes; }
    const unsigned char* data() const noexcept { return m_bytes; }
    std::size_t size() const noexcept { return m_size; }

private:
    unsigned char* m_bytes = nullptr;
    std::size_t m_size = 0;
};

}  // namespace engine::sqlite
