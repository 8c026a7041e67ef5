#pragma once

#include <QString>

namespace dbcopy {

// The window's title, which its message boxes carry as well.
inline QString appTitle() {
    return QStringLiteral("Veltrona Datenbanken kopieren");
}

}  // namespace dbcopy
