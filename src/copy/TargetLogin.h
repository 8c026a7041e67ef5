#pragma once

#include <string>

namespace dbcopy {

class ImportForm;

// The user name and password that open a database.
struct Credentials {
    std::string user;
    std::string password;
};

// The login that opens the target of a run on form: the target's own (txtDestUser,
// txtDestPassword) when txtDestUser is enabled, otherwise the source's (txtUsername,
// txtPassword).
Credentials targetCredentials(const ImportForm& form);

}  // namespace dbcopy
