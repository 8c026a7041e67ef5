#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The file system layer of encrypted files, stacked on another. It keeps the SQLite image
// behind the key header (KeyHeader.h) and leaves free of data the bytes at 1 GiB that SQLite
// locks (on Windows the system refuses reads and writes of locked bytes to anyone else); it
// seals every page of the image, of its write-ahead log and of its rollback journal as it is
// written and opens it as it is read (PageCipher.h); and it encrypts every temporary file (index
// sorts, statement journals) under a key of its own that lives as long as the file. A page that
// does not open fails the read with SQLITE_IOERR_AUTH, which the engine reports as FileTampered.
//
// A database file is opened with the URI parameter kKeysParameter naming its keys (KeysInUse);
// its log and journal take the keys of their database file.
namespace engine::sqlite {

struct FileKeys;

inline constexpr const char* kKeysParameter = "vdbkeys";

// The name of the layer over below, a registered layer's name, or nullptr for SQLite's default
// at the time each file is opened (so that a layer made the default for a test lies below).
// Registered with SQLite at the first call for below; nullptr when below is not registered.
const char* cipherVfs(const char* below = nullptr);

// Makes keys findable by the cipher layer while this object lives.
class KeysInUse {
public:
    explicit KeysInUse(std::shared_ptr<const FileKeys> keys);
    ~KeysInUse();
    KeysInUse(const KeysInUse&) = delete;
    KeysInUse& operator=(const KeysInUse&) = delete;

    // The value of kKeysParameter that names the keys: a number, no secret.
    const std::string& name() const noexcept { return m_name; }
    const std::shared_ptr<const FileKeys>& keys() const noexcept { return m_keys; }

private:
    std::shared_ptr<const FileKeys> m_keys;
    std::string m_name;
};

// Where the image's bytes lie in an encrypted file.
namespace image_layout {
// The file offset of the image's byte at offset.
std::int64_t fileOffset(std::int64_t imageOffset);
// The size of the image in a file of fileSize bytes.
std::int64_t imageSize(std::int64_t fileSize);
// The file's size for an image of imageSize bytes.
std::int64_t fileSize(std::int64_t imageSize);
}  // namespace image_layout

}  // namespace engine::sqlite
