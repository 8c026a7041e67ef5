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

    // True when the run copies the source table of that name.
    bool includes(const std::string& sourceTable) const;

private:
    enum class Kind { All, Only, AllBut };

    TableChoice(Kind kind, std::vector<std::string> names);

    Kind m_kind = Kind::All;
    std::vector<std::string> m_names;
};

}  // namespace dbcopy
