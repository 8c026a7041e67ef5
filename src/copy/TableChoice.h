#pragma once

#include <string>
#include <vector>

namespace dbcopy {

// Which source tables a run copies: every table, only the named ones, or all but the named
// ones. Names are spelt as the source's table collection gives them.
class TableChoice {
public:
    // Every table: the choice of a run that is given none.
    TableChoice() = default;

    static TableChoice only(std::vector<std::string> names);
    static TableChoice allBut(std::vector<std::string> names);

    bool choosesAll() const { return m_kind == Kind::All; }
    // With choosesAll false: whether the names are the tables copied or those left out.
    bool namesChosen() const { return m_kind == Kind::Only; }
    const std::vector<std::string>& names() const { return m_names; }

    // True when the run copies the source table of that name.
    bool includes(const std::string& sourceTable) const;

private:
    enum class Kind { All, Only, AllBut };

    TableChoice(Kind kind, std::vector<std::string> names);

    Kind m_kind = Kind::All;
    std::vector<std::string> m_names;
};

}  // namespace dbcopy
