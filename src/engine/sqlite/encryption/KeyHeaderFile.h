#pragma once

#include <optional>
#include <string>

#include "engine/sqlite/encryption/KeyHeader.h"

namespace engine::sqlite {

struct FileKeys;

// Reads and writes the key header of the file at path (a UTF-8 path), through SQLite's default
// file layer.

// The file's key header; nothing for a file that is not encrypted (see looksEncrypted), also for
// one that is missing or shorter than a header. Throws engine::Error NotADatabase, naming path,
// for an encrypted file with no whole copy of its header.
std::optional<key_header::KeyHeader> readKeyHeader(const std::string& path);

// Writes keys' header into the file at path, under the next generation, signed: first into the
// copy that is not the newest, synced, then into the other, synced, so that a write cut off at
// any point leaves a whole copy of the old header or of the new one. A file with no header yet
// (a new one) gets both copies. Throws engine::Error IoError when a write fails and the old
// header still counts; once a whole copy of the new header is in the file, it counts, and a
// failure after that is not thrown.
void writeKeyHeader(const std::string& path, FileKeys& keys);

// Creates a file at path holding nothing but keys' header, both copies, synced: the start of a
// new encrypted file. Throws engine::Error IoError when the file cannot be made or written.
void createKeyHeaderFile(const std::string& path, FileKeys& keys);

}  // namespace engine::sqlite
