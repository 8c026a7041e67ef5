#pragma once

#include <string>

namespace engine::sqlite {

class Connection;

// Named texts kept beside the catalog in the table vdb_state, which the first write makes: what
// a copy into the file recorded to be resumed, and the id of the file's content. Hidden like
// every catalog table.
class StateTable {
public:
    // What a copy into the file recorded (engine::Database::CopyRecord).
    static constexpr const char* kCopyRecord = "copy_record";
    // A random id, replaced once by each writable session that changes records.
    static constexpr const char* kContentId = "content_id";

    // The text stored under name; empty when there is none. Throws engine::Error.
    static std::string read(Connection& connection, const std::string& name);

    // Stores value under name, making the table first when there is none, inside the caller's
    // transaction or as one of its own. Throws engine::Error.
    static void write(Connection& connection, const std::string& name, const std::string& value);

    // Gives name a new random id, as write does.
    static void renewId(Connection& connection, const std::string& name);

    // For Catalog::load: false when a table vdb_state exists that write() did not make.
    static bool isSound(Connection& connection);
};

}  // namespace engine::sqlite
