/*
 * Compares each chosen source table with its target table, value by value. compareContent reads
 * the target schema once and pairs each source table with the target table the map names. It runs
 * a TableComparison for each pair, which matches fields through the map and then walks both tables
 * in the copy's order. Each target field's ValueProbe decides whether a source value was refused
 * or was stored as found. Tables without a counterpart come out as Skipped, and each result goes
 * to onTable as soon as it is made.
 */
#include "verify/ContentComparison.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "copy/RecordYield.h"
#include "copy/TableCopy.h"
#include "engine/Database.h"
#include "engine/Error.h"
#include "engine/ErrorCodes.h"
#include "engine/Field.h"
#include "engine/Fields.h"
#include "engine/ShownValue.h"
#include "engine/Table.h"
#include "engine/Tables.h"
#include "engine/sqlite/SqliteEngine.h"
#include "engine/sqlite/values/ValueProbe.h"
#include "verify/FindTable.h"

namespace dbcopy {

namespace {

using engine::shownValue;
using engine::sqlite::Refusal;
using engine::sqlite::ValueProbe;

// The longest value, in characters, that a comparison's message shows; longer ones are cut.
constexpr std::size_t kShownValueLength = 60;

// The field of that name as the copy finds it; null when the fields lack it.
std::shared_ptr<engine::Field> findField(engine::Fields& fields, const std::string& name) {
    try {
        // An engine error on an unknown name becomes null, so unmatched fields can be listed
        // instead of aborting the comparison.
        return fields.Item(engine::Variant(name));
    } catch (const engine::Error&) {
        return nullptr;
    }
}

const engine::sqlite::FieldSpec& fieldSpec(const engine::sqlite::TableSpec& table,
                                           const std::string& name) {
    for (const auto& field : table.fields) {
        if (field.name == name) return field;
    }
    // A field that the target's tables show but its schema lacks aborts the whole comparison with
    // NotADatabase.
    throw engine::Error(engine::codes::NotADatabase,
                        "Feld " + engine::quoted(name) + " fehlt im Schema der Ziel-DB.");
}

// A field both tables have, with the target field's conversion.
struct ComparedField {
    std::shared_ptr<engine::Field> source;
    std::shared_ptr<engine::Field> target;
    ValueProbe probe;

    // True when the target field refuses the source's value.
    bool refuses() { return probe.tryValue(source->Value()) != Refusal::None; }

    // True when the target holds the value the copy would have stored for the source's.
    bool equal() {
        // A source value that the target would refuse is never equal, whatever the target holds.
        return probe.tryValue(source->Value()) == Refusal::None &&
               probe.holdsStored(target->Value());
    }
};

// The comparison of one source table with its target table.
class TableComparison {
public:
    TableComparison(std::shared_ptr<engine::Table> source, engine::Table& target,
                    const engine::sqlite::TableSpec& targetSchema, const CopyMap& map,
                    RecordYield& yield, std::int64_t refusedByCopy)
        : m_source(std::move(source)),
          m_target(target),
          m_yield(yield),
          m_refusedByCopy(refusedByCopy) {
        m_result.name = m_source->Name();
        m_result.displayName = m_source->DisplayName(0);
        matchFields(targetSchema, map);
    }

    TableContent run() {
        // Refused records were never stored, so this many should be in the target: 100 source
        // records with 2 refused gives 98.
        const std::int64_t storedCount = m_source->RecordCount() - m_refusedByCopy;
        const std::int64_t targetCount = m_target.RecordCount();
        // With too few records, positions cannot be paired, so no record is compared and only the
        // shortfall is reported.
        if (targetCount < storedCount) {
            m_result.result = TableContent::Result::Missing;
            m_result.missing = storedCount - targetCount;
            return std::move(m_result);
        }
        // Extra records are taken to sit ahead of the copied ones: with 98 expected and 110 held,
        // the walk starts at the target's 13th record.
        walk(targetCount - storedCount);
        if (m_result.differing > 0) m_result.result = TableContent::Result::Different;
        return std::move(m_result);
    }

private:
    void matchFields(const engine::sqlite::TableSpec& targetSchema, const CopyMap& map) {
        const auto sourceFields = m_source->Fields();
        const auto targetFields = m_target.Fields();
        std::set<std::string> matchedTargets;
        for (std::int32_t position = 0; position < sourceFields->Count(); ++position) {
            auto field = sourceFields->ItemAt(position);
            // The map names the target field for each source field. A name the target lacks makes
            // the field source-only and leaves it out of the comparison.
            auto target = findField(*targetFields, map.targetField(m_result.name, field->Name()));
            if (!target) {
                m_result.sourceOnlyFields.push_back(field->Name());
                continue;
            }
            matchedTargets.insert(target->Name());
            const auto& definition = fieldSpec(targetSchema, target->Name());
            m_fields.push_back({std::move(field), std::move(target), ValueProbe(definition)});
        }
        for (std::int32_t position = 0; position < targetFields->Count(); ++position) {
            const std::string name = targetFields->ItemAt(position)->Name();
            // Target fields that no source field maps to are listed as target-only.
            if (!matchedTargets.contains(name)) m_result.targetOnlyFields.push_back(name);
        }
        // Without an ID field, places are reported with an empty ID.
        m_idField = findField(*sourceFields, "ID");
    }

    // Walks the source in the copy's order beside the target's records after the first skipped.
    void walk(std::int64_t skipped) {
        // The source must be read in the copy's order, or records would be paired with the wrong
        // target rows.
        TableCopy::ActivateIndex(m_source);
        m_source->MoveFirst(engine::Table::kCursorFlags);
        m_target.MoveFirst(engine::Table::kCursorFlags);
        if (skipped > 0) {
            m_target.Move(static_cast<std::int32_t>(skipped), engine::Table::kCursorFlags);
        }
        while (!m_source->Eof()) {
            // A refused record has no target row, so the target cursor stays where it is. The
            // probe runs only when the copy refused something.
            if (m_refusedByCopy > 0 && refusedByTarget()) {
                noteRefused();
            } else if (m_target.Eof()) {  // the count said more than the target holds
                m_result.result = TableContent::Result::Missing;
                ++m_result.missing;
            } else {
                compareRecord();
                m_target.Move(1, engine::Table::kCursorFlags);
            }
            m_yield.yieldPerRecord();
            m_source->Move(1, engine::Table::kCursorFlags);
        }
    }

    bool refusedByTarget() {
        return std::any_of(m_fields.begin(), m_fields.end(),
                           [](ComparedField& field) { return field.refuses(); });
    }

    void noteRefused() {
        // Every refused record is counted, but only the place of the first one is kept.
        if (m_result.refused++ > 0) return;
        m_result.firstRefused =
            RefusedPlace{m_result.compared + m_result.refused + m_result.missing, shownId()};
    }

    std::string shownId() {
        return m_idField ? shownValue(m_idField->Value(), kShownValueLength, false) : "";
    }

    void compareRecord() {
        ++m_result.compared;
        for (ComparedField& field : m_fields) {
            // One differing field marks the whole record. differing counts records, not fields,
            // and only the table's first difference is kept.
            if (field.equal()) continue;
            if (m_result.differing++ == 0) noteFirst(field);
            return;
        }
    }

    void noteFirst(ComparedField& field) {
        m_result.first =
            ContentDifference{m_result.compared + m_result.refused, shownId(), field.source->Name(),
                              shownValue(field.source->Value(), kShownValueLength),
                              shownValue(field.target->Value(), kShownValueLength)};
    }

    std::shared_ptr<engine::Table> m_source;
    engine::Table& m_target;
    RecordYield& m_yield;
    std::vector<ComparedField> m_fields;
    std::shared_ptr<engine::Field> m_idField;
    std::int64_t m_refusedByCopy;  // records the copy went past, absent from the target
    TableContent m_result;
};

const engine::sqlite::TableSpec& tableSpec(const engine::sqlite::Schema& schema,
                                           const std::string& name) {
    for (const auto& table : schema.tables) {
        if (table.name == name) return table;
    }
    throw engine::Error(engine::codes::NotADatabase,
                        "Tabelle " + engine::quoted(name) + " fehlt im Schema der Ziel-DB.");
}

TableContent skipped(engine::Table& source) {
    TableContent result;
    result.name = source.Name();
    result.displayName = source.DisplayName(0);
    result.result = TableContent::Result::Skipped;
    return result;
}

}  // namespace

std::vector<TableContent> compareContent(engine::Database& source, engine::Database& target,
                                         const TableChoice& tables, const CopyMap& map,
                                         RecordYield& yield, const TableContentHandler& onTable,
                                         const RefusedCounts& refused) {
    // The schema is read once. A table or field missing from it throws out of the whole
    // comparison, and only the results already passed to onTable remain.
    const engine::sqlite::Schema targetSchema = engine::sqlite::readSchema(target);
    const auto sourceTables = source.Tables();
    const auto targetTables = target.Tables();
    std::vector<TableContent> results;
    for (std::int32_t position = 0; position < sourceTables->Count(); ++position) {
        const auto table = sourceTables->ItemAt(position);
        if (!tables.includes(table->Name())) continue;
        // The target table is found under the name the map gives; when there is none, the table is
        // reported as skipped.
        const auto namesake = findTable(*targetTables, map.targetTable(table->Name()));
        // A table with no entry in refused is treated as having no refused records.
        const auto count = refused.find(table->Name());
        results.push_back(
            namesake ? TableComparison(table, *namesake, tableSpec(targetSchema, namesake->Name()),
                                       map, yield, count == refused.end() ? 0 : count->second)
                           .run()
                     : skipped(*table));
        // onTable sees each result before the next table is compared; an empty handler is allowed.
        if (onTable) onTable(results.back());
    }
    return results;
}

}  // namespace dbcopy
