#pragma once

#include <string>
#include <utility>
#include <vector>

namespace engine::sqlite {

// Where a connection opens a file: the name SQLite takes (a path, or a URI with parameters), the
// open flags that name needs, the file system layer (nullptr: SQLite's default), and the path
// that messages name.
struct FileLocation {
    std::string name;
    int flags = 0;
    const char* vfs = nullptr;
    std::string path;
};

// The file at path as a URI with these parameters ("immutable", "1"), so that SQLite hands
// them to its file layer. Names in the path that a URI would read as its own are escaped.
FileLocation uriLocation(const std::string& path,
                         const std::vector<std::pair<std::string, std::string>>& parameters,
                         const char* vfs);

}  // namespace engine::sqlite
