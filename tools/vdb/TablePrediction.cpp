/*
 * Predicts, without writing anything, which values and which unique keys a copy of one source
 * table into one target table would refuse or repeat. predictTable builds a TablePredictor for a
 * single run: matchFields pairs each source field with its target field and a ValueProbe,
 * findUniqueIndexes keeps the unique indexes whose fields are all matched, readTargetKeys adds the
 * keys the target already holds unless it is emptied, readSource tries every source record, and
 * collect turns the tallies and repeat counts into a TablePrediction. m_matched and m_probes share
 * their positions, and the positions each UniqueIndexKey holds refer to both.
 */
#include "vdb/TablePrediction.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

#include "copy/TableCopy.h"
#include "engine/Error.h"
#include "engine/Field.h"
#include "engine/Fields.h"
#include "engine/ShownValue.h"
#include "engine/Table.h"
#include "engine/sqlite/RepeatedKeys.h"
#include "vdb/UniqueIndexKey.h"

namespace vdb {

namespace {

using engine::sqlite::FieldSpec;
using engine::sqlite::Refusal;
using engine::sqlite::ValueProbe;

// The order here fixes each reason's slot in MatchedField::refused and the order of reasons within
// one field in the result; Refusal::None has no slot.
constexpr Refusal kReasons[] = {Refusal::WrongType, Refusal::InvalidText, Refusal::TooLong,
                                Refusal::OutOfRange};
constexpr std::size_t kReasonCount = std::size(kReasons);

// The index of reason in kReasons, found by linear search; for example TooLong gives slot 2.
std::size_t slotOf(Refusal reason) {
    return static_cast<std::size_t>(std::find(std::begin(kReasons), std::end(kReasons), reason) -
                                    std::begin(kReasons));
}

// How often one reason was refused for one field, and the first record where that happened.
struct Tally {
    std::int64_t count = 0;
    RecordPlace first;
};

// A source field the target has, with its target field's definition.
struct MatchedField {
    std::shared_ptr<engine::Field> source;
    FieldSpec target;
    std::array<Tally, kReasonCount> refused{};
};

// One prediction: the state of a single pass over the source table.
class TablePredictor {
public:
    TablePredictor(const std::shared_ptr<engine::Table>& pSource, engine::Table& target,
                   const engine::sqlite::TableSpec& targetSchema, const dbcopy::CopyMap& map)
        : m_source(pSource), m_target(target), m_targetSchema(targetSchema), m_map(map) {}

    // The steps run in this order: findUniqueIndexes looks up matched positions, and both reading
    // steps convert through the probes matchFields creates; the target's keys are added before any
    // source key.
    TablePrediction run(bool targetEmptied) {
        matchFields();
        findUniqueIndexes();
        if (!targetEmptied) readTargetKeys();
        readSource();
        return collect();
    }

private:
    void matchFields() {
        const auto fields = m_source->Fields();
        const std::string table = m_source->Name();
        for (std::int32_t position = 0; position < fields->Count(); ++position) {
            auto field = fields->ItemAt(position);
            const std::string name = field->Name();
            // The map gives the target's name for this source field, and targetField looks it up
            // in the target table as the copy does; the schema entry is then found by the name the
            // target field itself reports.
            if (auto target = targetField(m_map.targetField(table, name))) {
                const FieldSpec& targetField = targetFieldNamed(target->Name());
                // The probe and the matched field are appended together, so position i names the
                // same field in both vectors.
                m_probes.emplace_back(targetField);
                m_matched.push_back({std::move(field), targetField});
            } else {
                m_result.skippedFields.push_back(name);
            }
        }
        // Item throws engine::Error when the source has no ID field; m_idField then stays null and
        // currentId gives empty strings.
        try {
            m_idField = fields->Item(engine::Variant("ID"));
        } catch (const engine::Error&) {
            // Records are named by their position alone.
        }
    }

    // The target's field of that name as the copy finds it; null when the target lacks it.
    std::shared_ptr<engine::Field> targetField(const std::string& name) {
        try {
            return m_target.Fields()->Item(engine::Variant(name));
        } catch (const engine::Error&) {
            return nullptr;
        }
    }

    const FieldSpec& targetFieldNamed(const std::string& targetName) const {
        for (const FieldSpec& field : m_targetSchema.fields) {
            if (field.name == targetName) return field;
        }
        // Thrown when the target table has a field that targetSchema does not list.
        throw std::logic_error("Feld " + targetName + " fehlt im Schema der Ziel-DB.");
    }

    // The unique indexes whose every field is copied; any other index gets keys without a
    // value in a copied record, which never repeat.
    void findUniqueIndexes() {
        for (const auto& index : m_targetSchema.indexes) {
            if (!index.unique || index.fields.empty()) continue;
            std::vector<std::size_t> positions;
            for (const std::string& name : index.fields) {
                if (auto position = matchedPosition(name)) positions.push_back(*position);
            }
            // An index with an unmatched field is dropped: for an index on A and B where only A is
            // copied, positions holds one entry against two fields.
            if (positions.size() != index.fields.size()) continue;
            m_keys.emplace_back(index.name, std::move(positions));
        }
        // m_repeats exists only when at least one index is kept, sized by their count; collect
        // checks for it before reading repeats.
        if (!m_keys.empty()) m_repeats.emplace(m_keys.size());
    }

    std::optional<std::size_t> matchedPosition(const std::string& targetName) const {
        for (std::size_t position = 0; position < m_matched.size(); ++position) {
            if (m_matched[position].target.name == targetName) return position;
        }
        return std::nullopt;
    }

    // Adds the keys the target already holds, converted by the same probes.
    void readTargetKeys() {
        // The probe positions that any kept key uses, each once, so a field shared by several
        // indexes is read only once per target record.
        std::set<std::size_t> used;
        for (const UniqueIndexKey& index : m_keys) {
            used.insert(index.probePositions().begin(), index.probePositions().end());
        }
        if (used.empty()) return;
        std::vector<std::pair<std::size_t, std::shared_ptr<engine::Field>>> fields;
        for (const std::size_t position : used) {
            fields.emplace_back(position, targetField(m_matched[position].target.name));
        }
        for (m_target.MoveFirst(engine::Table::kCursorFlags); !m_target.Eof();
             m_target.Move(1, engine::Table::kCursorFlags)) {
            for (const auto& [position, field] : fields)
                m_probes[position].tryValue(field->Value());
            for (std::size_t i = 0; i < m_keys.size(); ++i) {
                // Key i is counted as already held by index i, with no source record position.
                if (m_keys[i].make(m_probes)) m_repeats->addHeld(i, m_keys[i].key());
            }
        }
    }

    void readSource() {
        // The source is read in the order the copy reads it, so record positions match the copy's.
        dbcopy::TableCopy::ActivateIndex(m_source);
        std::int64_t position = 0;
        for (m_source->MoveFirst(engine::Table::kCursorFlags); !m_source->Eof();
             m_source->Move(1, engine::Table::kCursorFlags)) {
            // Pre-increment makes the first record position 1.
            tryRecord(++position);
        }
    }

    void tryRecord(std::int64_t position) {
        bool refused = false;
        // Every matched field is tried even after one is refused, so a record with two refused
        // fields counts in both fields' tallies.
        for (std::size_t i = 0; i < m_matched.size(); ++i) {
            const Refusal reason = m_probes[i].tryValue(m_matched[i].source->Value());
            if (reason == Refusal::None) continue;
            count(m_matched[i].refused[slotOf(reason)], position);
            refused = true;
        }
        if (refused) return;  // the record would not be stored, so its keys do not count
        addKeys(position);
    }

    void addKeys(std::int64_t position) {
        bool named = false;
        for (std::size_t i = 0; i < m_keys.size(); ++i) {
            if (!m_keys[i].make(m_probes)) continue;
            // The ID is read at most once per record and only when some key is made; m_id keeps
            // the string's buffer between records.
            if (!named) {
                m_id = currentId();
                named = true;
            }
            m_repeats->addRecord(i, m_keys[i].key(), position, m_id);
        }
    }

    // The current source record's ID as a report shows it; empty without an ID field or value.
    std::string currentId() const {
        if (!m_idField) return {};
        const engine::Variant id = m_idField->Value();
        return id.isEmpty() ? std::string() : engine::shownValue(id);
    }

    // Only the first refusal sets the place: refusals in records 4 and 9 give count 2 with first
    // position 4.
    void count(Tally& tally, std::int64_t position) {
        if (tally.count++ == 0) {
            tally.first = {position, currentId()};
        }
    }

    // Results come by field in source order, then by reason in kReasons order, skipping reasons
    // never counted.
    TablePrediction collect() {
        for (const MatchedField& field : m_matched) {
            for (std::size_t slot = 0; slot < kReasonCount; ++slot) {
                const Tally& tally = field.refused[slot];
                if (tally.count == 0) continue;
                m_result.refused.push_back(
                    {field.source->Name(), field.target, kReasons[slot], tally.count, tally.first});
            }
        }
        if (m_repeats) collectRepeats();
        return std::move(m_result);
    }

    void collectRepeats() {
        const auto repeats = m_repeats->count();
        for (std::size_t i = 0; i < m_keys.size(); ++i) {
            const auto& found = repeats[i];
            // An index with neither repeated source records nor repeated held keys is left out of
            // the result.
            if (found.records == 0 && found.held == 0) continue;
            m_result.duplicates.push_back({m_keys[i].index(),
                                           found.records,
                                           {found.firstPosition, found.firstLabel},
                                           found.held});
        }
    }

    std::shared_ptr<engine::Table> m_source;
    engine::Table& m_target;
    const engine::sqlite::TableSpec& m_targetSchema;
    const dbcopy::CopyMap& m_map;
    std::vector<MatchedField> m_matched;
    std::vector<ValueProbe> m_probes;  // one per matched field, for its target field
    std::shared_ptr<engine::Field> m_idField;
    std::vector<UniqueIndexKey> m_keys;
    std::optional<engine::sqlite::RepeatedKeys> m_repeats;  // with the first unique index
    std::string m_id;  // the current record's, reused
    TablePrediction m_result;
};

}  // namespace

// A new predictor for each call, so no state carries over from one table to the next.
TablePrediction predictTable(const std::shared_ptr<engine::Table>& pSource, engine::Table& target,
                             const engine::sqlite::TableSpec& targetSchema, bool targetEmptied,
                             const dbcopy::CopyMap& map) {
    return TablePredictor(pSource, target, targetSchema, map).run(targetEmptied);
}

}  // namespace vdb
