/*
 * Decides membership by an exact, case-sensitive search of the name list, then reads the result
 * according to the kind.
 */
#include "copy/TableChoice.h"

#include <algorithm>
#include <utility>

namespace dbcopy {

TableChoice::TableChoice(Kind kind, std::vector<std::string> names)
    : m_kind(kind), m_names(std::move(names)) {}

TableChoice TableChoice::only(std::vector<std::string> names) {
    return {Kind::Only, std::move(names)};
}

TableChoice TableChoice::allBut(std::vector<std::string> names) {
    return {Kind::AllBut, std::move(names)};
}

bool TableChoice::includes(const std::string& sourceTable) const {
    const bool named = std::find(m_names.begin(), m_names.end(), sourceTable) != m_names.end();
    switch (m_kind) {
        case Kind::All:
            return true;
        case Kind::Only:
            return named;
        case Kind::AllBut:
            return !named;
    }
    // Reached only for a Kind value outside the three enumerators; such a choice includes the
    // table.
    return true;
}

}  // namespace dbcopy
