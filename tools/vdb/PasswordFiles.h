#pragma once

#include <string>
#include <vector>

namespace vdb {

// Files that hold passwords, so that none has to be typed or put on a command line. Each must be
// readable by its owner only; one that others may read is refused before it is read. Nothing of
// their content ever appears in a message.

// The first line of the file (without its line end). Throws CommandError when the file cannot
// be read or others may read it.
std::string readPasswordFile(const std::string& path);

struct UserPassword {
    std::string user;
    std::string password;
};

// The lines of a file of users' passwords, each "NAME<TAB>PASSWORD" (the password is the rest of
// the line, tabs and spaces included), in file order; empty lines are skipped, a CR before the
// line end is dropped. Throws CommandError when the file cannot be read, others may read it, or
// a line has no tab or no name (naming the line's number, never its text).
std::vector<UserPassword> readPasswordsFile(const std::string& path);

}  // namespace vdb
