#pragma once

#include <memory>
#include <string>

#include "engine/sqlite/catalog/Schema.h"

namespace engine::sqlite {

struct FileKeys;

// Writes a new database file holding data's catalog and empty tables. The file is built
// under a temporary name in the same folder and then linked to path without replacing
// anything, so path either does not appear or appears complete. Throws engine::Error:
// FileExists when something is at path, CannotCreate for every other failure (also a
// missing folder); the temporary file is removed in every case. With a model file the new
// file gets the model's permission bits before it appears at path; without one, the default.
// With keys the file is encrypted under them, its users (data's are ignored) in its key header.
void writeDatabaseFile(const std::string& path, const Schema& data, const std::string& model = {},
                       std::shared_ptr<FileKeys> keys = nullptr);

}  // namespace engine::sqlite
