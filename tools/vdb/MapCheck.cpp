/*
 * Checks the map rules against both databases and returns them spelt as the engine spells names.
 * MapChecker runs in three passes: table rules, then every rule in file order with field rules
 * checked against where their table goes, then the namesake check. State shared between the passes
 * includes the table rules keyed by line, each renamed source table's target, and three maps of
 * names already ruled on, keyed in the engine's spelling and holding the line that first used
 * them.
 */
#include "vdb/MapCheck.h"

#include <map>
#include <memory>
#include <utility>

#include "engine/Database.h"
#include "engine/Error.h"
#include "engine/Field.h"
#include "engine/Fields.h"
#include "engine/Table.h"
#include "engine/Tables.h"
#include "vdb/CommandError.h"
#include "verify/FindTable.h"

namespace vdb {

namespace {

// Any engine error counts as "no such field"; the callers turn nullptr into their own message.
std::shared_ptr<engine::Field> findField(engine::Table& table, const std::string& name) {
    try {
        return table.Fields()->Item(engine::Variant(name));
    } catch (const engine::Error&) {
        return nullptr;
    }
}

std::string qualified(const std::string& table, const std::string& field) {
    return engine::quoted(table + "." + field);
}

class MapChecker {
public:
    MapChecker(const std::string& path, engine::Database& source, engine::Database& target)
        : m_path(path), m_sourceTables(source.Tables()), m_targetTables(target.Tables()) {}

    dbcopy::CopyMap check(const std::vector<MapLine>& lines) {
        // Table rules first: a field rule may come before the rule that renames its table.
        for (const MapLine& line : lines) {
            if (line.sourceField.empty()) checkTableRule(line);
        }
        // Table rules come back from the first pass by line number, so the result keeps file
        // order.
        std::vector<dbcopy::MapRule> rules;
        for (const MapLine& line : lines) {
            rules.push_back(line.sourceField.empty() ? m_tableRules.at(line.line)
                                                     : checkFieldRule(line));
        }
        // Runs only after every field rule has been entered in m_sourceFields, since a later line
        // may give the namesake its own rule.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (!rules[i].isTableRule()) refuseNamesake(lines[i], rules[i]);
        }
        return dbcopy::CopyMap(std::move(rules));
    }

private:
    // [[noreturn]] lets callers use the looked-up table or field without checking it again after
    // fail.
    [[noreturn]] void fail(const MapLine& line, const std::string& reason) const {
        throw UsageError(mapFileError(m_path, line.line, reason));
    }

    std::shared_ptr<engine::Table> sourceTable(const MapLine& line) const {
        auto table = dbcopy::findTable(*m_sourceTables, line.sourceTable);
        if (!table)
            fail(line, "Die Quelle hat keine Tabelle " + engine::quoted(line.sourceTable) + ".");
        return table;
    }

    std::shared_ptr<engine::Table> targetTable(const MapLine& line) const {
        auto table = dbcopy::findTable(*m_targetTables, line.targetTable);
        if (!table) {
            fail(line, "Die Ziel-DB hat keine Tabelle " + engine::quoted(line.targetTable) + ".");
        }
        return table;
    }

    // A second rule for something a rule of an earlier line already has.
    void refuseSecond(std::map<std::string, int>& seen, const std::string& key, const MapLine& line,
                      const std::string& what) const {
        const auto [earlier, added] = seen.emplace(key, line.line);
        if (!added) {
            fail(line, "zweite Regel für " + what + " (schon in Zeile " +
                           std::to_string(earlier->second) + ").");
        }
    }

    void checkTableRule(const MapLine& line) {
        // Keys use the engine's spelling of the name, so rules for "kunden" and "Kunden" count as
        // the same table.
        const std::string source = sourceTable(line)->Name();
        const std::string target = targetTable(line)->Name();
        refuseSecond(m_renamedTables, source, line, "die Tabelle " + engine::quoted(source));
        // A table rule carries no field names, and its text joins the two table names.
        m_tableRules[line.line] = {source + " = " + target, source, {}, target, {}};
        m_destinations[source] = target;
    }

    dbcopy::MapRule checkFieldRule(const MapLine& line) {
        const auto source = sourceTable(line);
        const auto sourceField = findField(*source, line.sourceField);
        if (!sourceField) {
            fail(line,
                 "Die Quelle hat kein Feld " + qualified(line.sourceTable, line.sourceField) + ".");
        }
        const auto target = targetTable(line);
        // A field rule must target the table its source table goes to; with Adressen = Kontakte, a
        // rule Adressen.X = Adressen.Y fails here.
        const std::string destination = destinationOf(source->Name());
        if (target->Name() != destination) {
            fail(line, "Die Tabelle " + engine::quoted(source->Name()) + " wird in die Tabelle " +
                           engine::quoted(destination) + " kopiert, nicht in " +
                           engine::quoted(target->Name()) + ".");
        }
        const auto targetField = findField(*target, line.targetField);
        if (!targetField) {
            fail(line, "Die Ziel-DB hat kein Feld " +
                           qualified(line.targetTable, line.targetField) + ".");
        }
        dbcopy::MapRule rule{
            {}, source->Name(), sourceField->Name(), target->Name(), targetField->Name()};
        // The rule text is rebuilt from the engine's spelling, not from the line as written.
        rule.text = rule.sourceTable + "." + rule.sourceField + " = " + rule.targetTable + "." +
                    rule.targetField;
        refuseSecond(m_sourceFields, rule.sourceTable + "." + rule.sourceField, line,
                     "das Quellfeld " + qualified(rule.sourceTable, rule.sourceField));
        refuseSecond(m_targetFields, rule.targetTable + "." + rule.targetField, line,
                     "das Zielfeld " + qualified(rule.targetTable, rule.targetField));
        return rule;
    }

    // A source field named like the rule's target field, with no rule of its own, would go into
    // that field as well: which value stayed would be chance.
    void refuseNamesake(const MapLine& line, const dbcopy::MapRule& rule) const {
        const auto source = dbcopy::findTable(*m_sourceTables, rule.sourceTable);
        const auto namesake = findField(*source, rule.targetField);
        // Nothing to refuse when the source has no field named like the target field, or when that
        // field is the rule's own source field.
        if (!namesake || namesake->Name() == rule.sourceField) return;
        // With Kunden.Name1 = Kunden.Firma and a source field Firma, the rule passes only if Firma
        // has a rule of its own.
        if (m_sourceFields.contains(rule.sourceTable + "." + namesake->Name())) return;
        fail(line, "Das Quellfeld " + qualified(rule.sourceTable, namesake->Name()) +
                       " ginge ebenfalls in das Zielfeld " +
                       qualified(rule.targetTable, rule.targetField) + "; eine eigene Regel für " +
                       qualified(rule.sourceTable, namesake->Name()) + " löst das.");
    }

    // The target table a source table goes to: its table rule's, else its namesake's name.
    std::string destinationOf(const std::string& sourceTable) const {
        // A table rule's rename takes precedence over a target table of the same name.
        if (const auto renamed = m_destinations.find(sourceTable);
            renamed != m_destinations.end()) {
            return renamed->second;
        }
        const auto namesake = dbcopy::findTable(*m_targetTables, sourceTable);
        return namesake ? namesake->Name() : sourceTable;
    }

    // Held by reference; the checker lives only for the duration of the checkMap call.
    const std::string& m_path;
    std::shared_ptr<engine::Tables> m_sourceTables;
    std::shared_ptr<engine::Tables> m_targetTables;
    std::map<int, dbcopy::MapRule> m_tableRules;  // by line
    std::map<std::string, std::string> m_destinations;
    std::map<std::string, int> m_renamedTables;
    std::map<std::string, int> m_sourceFields;
    std::map<std::string, int> m_targetFields;
};

}  // namespace

dbcopy::CopyMap checkMap(const std::string& path, const std::vector<MapLine>& lines,
                         engine::Database& source, engine::Database& target) {
    return MapChecker(path, source, target).check(lines);
}

}  // namespace vdb
