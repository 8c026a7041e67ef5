#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/DbServer.h"
#include "engine/sqlite/catalog/Schema.h"

// The engine stored in SQLite files: the server the program uses, and the schema-level
// operations of the vdb admin tool and of tests, which the copy engine never needs.
namespace engine::sqlite {

// Called by the engine at most about every 10 ms during one long call (emptying a table,
// building an index, committing), on the calling thread, e.g. to let a window repaint; what it
// may do: see the head of engine/DbServer.h.
using KeepAliveHook = std::function<void()>;

// A new server; the program keeps one for its whole life. Without a hook, long calls run
// through without interruption.
std::shared_ptr<DbServer> createServer(KeepAliveHook keepAlive = {});

// How a new file keeps its records: encrypted, so that only its users' passwords open it, or as
// a plain SQLite file that any SQLite tool reads.
enum class Protection { Encrypted, Plain };

// Writes a new, empty database file with this schema at the UTF-8 path file. Throws engine::Error:
// FileExists for an existing file, InvalidArgument for a bad schema, CannotCreate when writing
// fails. Never leaves a half-written file behind.
void createDatabase(const std::string& file, const Schema& schema, Protection protection);

// What a file says of itself before any login: whether it is encrypted, and for how many
// users its key header holds a slot.
struct Encryption {
    bool encrypted = false;
    int users = 0;
};
// Throws engine::Error NotADatabase for an encrypted file whose key header is damaged; a missing
// or plain file is not encrypted.
Encryption encryptionOf(const std::string& path);

// The schema of a database (users by name only), for inspection.
Schema readSchema(Database& database);

// Encrypting and decrypting a whole file, and changing a password. A file is rewritten beside
// the old one, checked (sound, every table with as many records), and put in place of the old
// one only then: a crash or a full disk leaves the old file or the new one, whole. Each throws
// engine::Error as DbServer::OpenDatabase does, and IoError when writing fails.

// Replaces the plain file at path by an encrypted one with the same tables, indexes and records,
// opened by users (name and password each; every password is checked against the file's hash:
// AccessDenied naming the user otherwise). A user of the file who is not in users must be in
// leftOut, and cannot open the encrypted file: InvalidArgument naming the users neither list
// holds, also for an encrypted file. Nothing is printed or stored of any password.
void encryptFile(const std::string& path, const std::vector<UserSpec>& users,
                 const std::vector<std::string>& leftOut);

// Replaces the encrypted file at path by a plain one, opened by the same users with the same
// passwords; user and password are a login of the file. InvalidArgument for a plain file.
void decryptFile(const std::string& path, const std::string& user, const std::string& password);

// Gives account of the file at path the password newPassword: in a plain file its hash in the
// catalog, in an encrypted one its key slot and hash, in one step. user and password are a
// login of the file (any user's). InvalidArgument when account is no user of the file.
void changePassword(const std::string& path, const std::string& user, const std::string& password,
                    const std::string& account, const std::string& newPassword);

// A database opened for inspection or repair, and whether its file had been left mid-write by
// a process that ended. For inspection, database is null when such a file cannot be read
// without its unfinished writes; no login was checked then.
struct OpenedFile {
    std::shared_ptr<Database> database;
    bool leftMidWrite = false;
};

// Opens path read-only without ever changing it; a file left mid-write is read without its
// unfinished writes, as far as it can be. Throws engine::Error as DbServer::OpenDatabase does,
// never NeedsRecovery.
OpenedFile openForInspection(const std::string& path, const std::string& user,
                             const std::string& password);

// Opens path for writing; a file left mid-write is recovered by that. Throws engine::Error as
// DbServer::OpenDatabase does.
OpenedFile openForRepair(const std::string& path, const std::string& user,
                         const std::string& password);

// SQLite's integrity check of the whole file: empty when it is sound, otherwise each problem
// found, as SQLite words it. Throws engine::Error when the file cannot be read.
std::vector<std::string> checkIntegrity(Database& database);

// Runs work in one transaction on a database opened for writing: either every change that
// work makes is stored, or none is, when work throws (the exception is passed on).
void inTransaction(Database& database, const std::function<void()>& work);

}  // namespace engine::sqlite
