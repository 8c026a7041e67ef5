#pragma once

#include <string>
#include <utility>
#include <vector>

namespace dbcopy {

// One rule of a copy's map: a source table copied into a target table of another name, or a
// source field copied into a target field of another name. Names are spelt as the databases
// spell them.
struct MapRule {
    std::string text;  // the rule as the summary shows it, e.g. "Kunden.Name1 = Kunden.Firma"
    std::string sourceTable;
    std::string sourceField;  // empty for a table rule
    std::string targetTable;
    std::string targetField;  // empty for a table rule

    bool isTableRule() const { return sourceField.empty(); }
};

// The renamed tables and fields of a copy into a newer template. Without rules, every source
// table goes to its namesake and every field to its namesake, as in a copy without a map.
class CopyMap {
public:
    CopyMap() = default;
    explicit CopyMap(std::vector<MapRule> rules) : m_rules(std::move(rules)) {}

    // An empty map, for callers that are given none.
    static const CopyMap& none();

    bool empty() const { return m_rules.empty(); }
    const std::vector<MapRule>& rules() const { return m_rules; }

    // The table rule of sourceTable, or null when it goes to its namesake.
    const MapRule* tableRule(const std::string& sourceTable) const;

    // The field rule of sourceField in sourceTable, or null when it goes to its namesake.
    const MapRule* fieldRule(const std::string& sourceTable, const std::string& sourceField) const;

    // The name of the target table sourceTable goes to.
    std::string targetTable(const std::string& sourceTable) const;

    // The name of the target field sourceField of sourceTable goes to.
    std::string targetField(const std::string& sourceTable, const std::string& sourceField) const;

private:
    std::vector<MapRule> m_rules;
};

}  // namespace dbcopy
