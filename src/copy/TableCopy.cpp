/*
 * Copies one source table into its target namesake. CopyTable writes the start line, matches
 * source fields to target fields by name or map rule, activates a source index, then walks the
 * source records, storing each through AddNew, a SetValue per matched field and Update. Errors are
 * caught in CopyTable and turned into the error report and a tableFailed event; refused records
 * are set aside only when a rejects store was given. The counter starts at storedBefore, so a
 * resumed copy passes over that many source records and keeps counting from there.
 */
#include "copy/TableCopy.h"

#include <optional>
#include <string>
#include <utility>

#include "copy/ErrorReport.h"
#include "copy/RecordCounter.h"
#include "copy/RecordRefusal.h"
#include "copy/RecordYield.h"
#include "copy/RequireObject.h"
#include "copy/RunObserver.h"
#include "copy/TableRejects.h"
#include "engine/Error.h"
#include "engine/Field.h"
#include "engine/Fields.h"
#include "engine/Indexes.h"
#include "engine/Table.h"

namespace dbcopy {

namespace {

// A progress line follows each stored record whose running count is a multiple of this; with
// storedBefore 1500, the first line comes at 2000.
constexpr std::int32_t kProgressInterval = 1000;

}  // namespace

TableCopy::TableCopy(RunLog& log, RecordYield& yield, const std::atomic<bool>& cancel,
                     const CopyMap& map, RejectsStore* rejects)
    : m_log(log), m_yield(yield), m_cancel(cancel), m_map(map), m_rejects(rejects) {}

TableOutcome TableCopy::CopyTable(std::shared_ptr<engine::Table> pSourceTable,
                                  std::shared_ptr<engine::Table> pDestTable,
                                  std::int32_t storedBefore) {
    RecordCounter counter(storedBefore);
    // Engaged only with a rejects store; finish runs on both the normal and the failing path,
    // before the final line or the error report.
    std::optional<TableRejects> rejects;
    try {
        // requireObject turns a missing source table into an engine error, which the catch below
        // reports as this table's failure.
        writeStartLine(*requireObject(pSourceTable));
        const MatchedFields matched = matchFields(*pSourceTable, *requireObject(pDestTable));
        // Activated after matching and before the cursor moves to the first record, so the records
        // are read in the activated index's order.
        ActivateIndex(pSourceTable);
        if (m_rejects) rejects.emplace(m_log, *m_rejects, pSourceTable->Name());
        const bool interrupted = copyRecords(*pSourceTable, *pDestTable, matched, counter,
                                             rejects ? &*rejects : nullptr);
        if (rejects) rejects->finish();
        writeFinalLine(*pSourceTable, counter.value());
        // A cancelled copy still writes the final line, showing the records stored so far.
        if (interrupted) {
            m_log.events().tableInterrupted(counter.value());
            return {TableOutcome::End::Interrupted, counter.value()};
        }
        m_log.events().tableFinished(counter.value());
        return {TableOutcome::End::Finished, counter.value()};
    } catch (...) {
        // The report is taken first, while the exception being handled is still the one that ended
        // the copy.
        const ErrorReport error = ErrorReport::fromCurrentException();
        if (rejects) rejects->finish();
        error.writeTo(m_log);
        m_log.events().tableFailed(error.toRunError());
        // The count includes storedBefore and every record stored before the failure.
        return {TableOutcome::End::Failed, counter.value()};
    }
}

void TableCopy::ActivateIndex(std::shared_ptr<engine::Table> pTable) {
    try {
        requireObject(pTable->Indexes())->Activate(engine::Variant("ID"));
        return;
    } catch (...) {
        // Any failure, whatever its code, leads to the fallback below.
    }
    try {
        // Indexes() is fetched again for each call, and position 0 is tried only when Count is
        // positive, so a table with no index is left as it is.
        if (requireObject(pTable->Indexes())->Count() > 0) {
            requireObject(pTable->Indexes())->Activate(engine::Variant(std::int16_t{0}));
        }
    } catch (...) {
        // The copy goes on in the table's current order.
    }
}

void TableCopy::writeStartLine(engine::Table& source) {
    m_log.AddLog("Exportvorgang für Tabelle " + source.DisplayName(0) + " beginnt.");
}

TableCopy::MatchedFields TableCopy::matchFields(engine::Table& source, engine::Table& dest) {
    MatchedFields matched;
    try {
        // The table's name only serves the map's field rules.
        const std::string sourceTable = m_map.empty() ? std::string() : source.Name();
        const auto fields = requireObject(source.Fields());
        const std::int32_t count = fields->Count();
        for (std::int32_t position = 0; position < count; ++position) {
            matchField(requireObject(fields->ItemAt(position)), sourceTable, dest, matched);
        }
    } catch (...) {
        // A failure part way also drops the fields matched so far; records are then still added to
        // the target, with no field set.
        return {};  // the source fields cannot be enumerated: nothing is matched
    }
    return matched;
}

void TableCopy::matchField(std::shared_ptr<engine::Field> field, const std::string& sourceTable,
                           engine::Table& dest, MatchedFields& matched) {
    engine::Variant key;
    std::shared_ptr<engine::Field> candidate;
    const MapRule* rule = nullptr;
    try {
        const std::string name = field->Name();
        if (!m_map.empty()) rule = m_map.fieldRule(sourceTable, name);
        // A rule's targetField replaces the source name as the key: a rule taking source field A
        // to B looks up B in the target.
        key = engine::Variant(rule ? rule->targetField : name);
        candidate = requireObject(dest.Fields())->Item(key);
    } catch (...) {
        // A failed lookup leaves no candidate: the target lacks the field.
    }
    // Any failure of the name, the rule or the lookup leaves candidate null and takes this branch.
    if (!candidate) {
        try {
            const std::string name = field->Name();
            m_log.AddLog("Das Feld " + name +
                         " ist in der Ziel-DB nicht vorhanden. Das Feld wird übersprungen.");
            m_log.events().fieldSkipped(name);
        } catch (...) {
            // The line cannot be built or written; the field stays unmatched all the same.
        }
        return;
    }
    try {
        // The key is kept so that each record's copy looks the target field up again by the same
        // Variant.
        matched.push_back({std::move(field), std::move(key)});
        if (rule) m_log.events().mapRuleUsed(rule->text);
    } catch (...) {
        // The field is not copied.
    }
}

bool TableCopy::copyRecords(engine::Table& source, engine::Table& dest,
                            const MatchedFields& matched, RecordCounter& counter,
                            TableRejects* rejects) {
    // MoveFirst comes before passOver so that the records passed over are counted from the first
    // one.
    source.MoveFirst(engine::Table::kCursorFlags);
    passOver(source, counter.value());
    for (;;) {
        // A plain read per record: the request comes from another thread or a signal handler.
        if (m_cancel.load(std::memory_order_relaxed)) return true;
        // Eof is checked after the cancel flag, so a cancel set while the last record was stored
        // still reports the table as interrupted.
        if (source.Eof()) return false;
        const bool stored = storeRecord(dest, matched, counter.value(), rejects);
        // A refused record is not counted, so the counter stays at the records the target holds.
        if (stored) counter.increment();
        m_yield.yieldPerRecord();
        // Requiring stored keeps a refused record from repeating the line of a count already
        // reached.
        if (stored && counter.value() % kProgressInterval == 0) {
            writeProgressLine(source, counter.value());
        }
        source.Move(1, engine::Table::kCursorFlags);
    }
}

// Moves without reading; stops at Eof, so a storedBefore larger than the source ends at the
// source's end.
void TableCopy::passOver(engine::Table& source, std::int32_t records) {
    for (std::int32_t passed = 0; passed < records && !source.Eof(); ++passed) {
        source.Move(1, engine::Table::kCursorFlags);
    }
}

bool TableCopy::storeRecord(engine::Table& dest, const MatchedFields& matched, std::int32_t stored,
                            TableRejects* rejects) {
    try {
        copyRecord(dest, matched);
        return true;
    } catch (const engine::Error& error) {
        // Without a rejects store, or for any code refusesRecord does not accept, the error goes
        // on to CopyTable's handler.
        if (!rejects || !refusesRecord(error.code())) throw;
        keepRefused(error, dest, matched, stored, *rejects);
        return false;
    }
}

// The source cursor still stands on the refused record; the record begun in the target is
// discarded by the next AddNew.
void TableCopy::keepRefused(const engine::Error& error, engine::Table& dest,
                            const MatchedFields& matched, std::int32_t stored,
                            TableRejects& rejects) {
    std::vector<engine::Variant> values;
    values.reserve(matched.size());
    for (const MatchedField& field : matched) values.push_back(field.source->Value());
    // The position counts every source record read, 1-based: records stored plus those refused
    // before plus one, so 10 stored and 2 refused make this the 13th. The target names are passed
    // as a callable, so they are gathered only when TableRejects calls it.
    rejects.refuse(error, stored + rejects.count() + 1, std::move(values), [&] {
        std::vector<std::string> names;
        for (const MatchedField& field : matched) {
            names.push_back(requireObject(requireObject(dest.Fields())->Item(field.key))->Name());
        }
        return names;
    });
}

void TableCopy::copyRecord(engine::Table& dest, const MatchedFields& matched) {
    dest.AddNew(dest.NewRecordBuffer(0));
    for (const MatchedField& field : matched) {
        // The target field is looked up per record and per field, so a field collection the engine
        // stops handing out fails this record with ObjectNotSet.
        engine::Field& target = *requireObject(requireObject(dest.Fields())->Item(field.key));
        target.SetValue(field.source->Value());
    }
    // An error from SetValue or Update propagates to storeRecord, which decides whether it refuses
    // only this record.
    dest.Update(engine::Table::kCursorFlags);
}

void TableCopy::writeProgressLine(engine::Table& source, std::int32_t count) {
    std::string line = source.DisplayName(0);
    line += ": " + std::to_string(count) + "/";
    // The total is the source's RecordCount at this moment, read anew for each progress line.
    line += std::to_string(source.RecordCount());
    m_log.AddLog(line);
    m_log.events().progress(count);
}

void TableCopy::writeFinalLine(engine::Table& source, std::int32_t count) {
    m_log.AddLog(source.DisplayName(0) + ": " + std::to_string(count) + " Datensätze exportiert.");
}

}  // namespace dbcopy
