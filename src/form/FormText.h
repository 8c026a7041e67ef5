#pragma once

namespace dbcopy {

// The window's text boxes, named after their controls: the import run reads them, the settings
// remember txtDatabase, txtUsername and txtDatabaseDest.
enum class FormText {
    txtDatabase,
    txtUsername,
    txtPassword,
    txtDatabaseDest,
    txtDestUser,
    txtDestPassword
};

}  // namespace dbcopy
