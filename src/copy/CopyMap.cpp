/*
 * Maps a source table or field to its target name: each lookup scans the rules in order and takes
 * the first match, and the name lookups fall back to the source name when no rule matches.
 */
#include "copy/CopyMap.h"

namespace dbcopy {

// A function-local static, so every caller given no map shares this one empty instance.
const CopyMap& CopyMap::none() {
    static const CopyMap empty;
    return empty;
}

const MapRule* CopyMap::tableRule(const std::string& sourceTable) const {
    for (const MapRule& rule : m_rules) {
        if (rule.isTableRule() && rule.sourceTable == sourceTable) return &rule;
    }
    return nullptr;
}

const MapRule* CopyMap::fieldRule(const std::string& sourceTable,
                                  const std::string& sourceField) const {
    for (const MapRule& rule : m_rules) {
        if (rule.sourceTable == sourceTable && rule.sourceField == sourceField &&
            !rule.isTableRule()) {
            return &rule;
        }
    }
    return nullptr;
}

std::string CopyMap::targetTable(const std::string& sourceTable) const {
    const MapRule* rule = tableRule(sourceTable);
    // Example: with no rule for "Kunden", this returns "Kunden" unchanged.
    return rule ? rule->targetTable : sourceTable;
}

std::string CopyMap::targetField(const std::string& sourceTable,
                                 const std::string& sourceField) const {
    const MapRule* rule = fieldRule(sourceTable, sourceField);
    return rule ? rule->targetField : sourceField;
}

}  // namespace dbcopy
