/*
 * Turns a copy's record into one JSON text and back, and answers questions about its begun tables.
 * toText writes every field under a fixed key together with the format number. fromText reads the
 * same keys back. It gives no record for empty text, another format number, a missing key, a wrong
 * type or unparsable text. The helpers give the emptying state, the table choice and the map each
 * its own shape in the text.
 */
#include "copy/CopyRecord.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include <nlohmann/json.hpp>

#include "copy/LocalTime.h"

namespace dbcopy {

namespace {

using Json = nlohmann::json;

// Changing this number makes every text written before unreadable, since fromText then returns no
// record.
constexpr int kFormat = 1;

// The break falls through to the final return, so None and any value outside the enumerators both
// give "none".
const char* emptyingName(CopyRecord::Emptying emptying) {
    switch (emptying) {
        case CopyRecord::Emptying::Pending:
            return "pending";
        case CopyRecord::Emptying::Done:
            return "done";
        case CopyRecord::Emptying::None:
            break;
    }
    return "none";
}

// Any unknown name, "none" included, reads back as None rather than failing.
CopyRecord::Emptying emptyingOf(const std::string& name) {
    if (name == "pending") return CopyRecord::Emptying::Pending;
    if (name == "done") return CopyRecord::Emptying::Done;
    return CopyRecord::Emptying::None;
}

// A choice of all tables is written as null; any other as an object, e.g.
// {"only":true,"names":["Kunden"]}.
Json choiceJson(const TableChoice& choice) {
    if (choice.choosesAll()) return nullptr;
    return {{"only", choice.namesChosen()}, {"names", choice.names()}};
}

// The "only" flag picks the factory: true rebuilds with only, false with allBut.
TableChoice choiceOf(const Json& json) {
    if (json.is_null()) return {};
    auto names = json.at("names").get<std::vector<std::string>>();
    return json.at("only").get<bool>() ? TableChoice::only(std::move(names))
                                       : TableChoice::allBut(std::move(names));
}

// Each rule becomes an array of five strings in MapRule's field order; mapOf reads them back by
// that position, so the two must keep the same order.
Json mapJson(const CopyMap& map) {
    Json rules = Json::array();
    for (const MapRule& rule : map.rules()) {
        rules.push_back(
            {rule.text, rule.sourceTable, rule.sourceField, rule.targetTable, rule.targetField});
    }
    return rules;
}

// A rule array shorter than five throws from at, which fromText turns into no record.
CopyMap mapOf(const Json& json) {
    std::vector<MapRule> rules;
    for (const Json& rule : json) {
        rules.push_back({rule.at(0).get<std::string>(), rule.at(1).get<std::string>(),
                         rule.at(2).get<std::string>(), rule.at(3).get<std::string>(),
                         rule.at(4).get<std::string>()});
    }
    return CopyMap(std::move(rules));
}

}  // namespace

std::string CopyRecord::toText() const {
    Json tablesBegun = Json::array();
    for (const BegunTable& entry : begun) {
        tablesBegun.push_back(
            {{"name", entry.name}, {"before", entry.targetBefore}, {"finished", entry.finished}});
    }
    const Json json = {{"format", kFormat},
                       {"source", source},
                       {"sourceStamp", sourceStamp},
                       {"user", user},
                       {"startedAt", startedAt},
                       {"emptying", emptyingName(emptying)},
                       {"tables", choiceJson(tables)},
                       {"map", mapJson(map)},
                       {"keepsRejects", keepsRejects},
                       {"chosenTables", chosenTables},
                       {"begun", tablesBegun},
                       {"finished", finished}};
    return json.dump();
}

std::optional<CopyRecord> CopyRecord::fromText(const std::string& text) {
    if (text.empty()) return std::nullopt;
    try {
        const Json json = Json::parse(text);
        if (json.at("format").get<int>() != kFormat) return std::nullopt;
        CopyRecord record;
        record.source = json.at("source").get<std::string>();
        record.sourceStamp = json.at("sourceStamp").get<std::string>();
        record.user = json.at("user").get<std::string>();
        record.startedAt = json.at("startedAt").get<std::int64_t>();
        record.emptying = emptyingOf(json.at("emptying").get<std::string>());
        record.tables = choiceOf(json.at("tables"));
        record.map = mapOf(json.at("map"));
        record.keepsRejects = json.at("keepsRejects").get<bool>();
        record.chosenTables = json.at("chosenTables").get<std::int32_t>();
        // Entries are read back in the order toText wrote them, so table keeps finding the first
        // entry of a name.
        for (const Json& entry : json.at("begun")) {
            record.begun.push_back({entry.at("name").get<std::string>(),
                                    entry.at("before").get<std::int32_t>(),
                                    entry.at("finished").get<bool>()});
        }
        record.finished = json.at("finished").get<bool>();
        return record;
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

// The first entry with that name, or null when no table of that name has begun.
const BegunTable* CopyRecord::table(const std::string& name) const {
    const auto found = std::find_if(begun.begin(), begun.end(),
                                    [&](const BegunTable& entry) { return entry.name == name; });
    return found == begun.end() ? nullptr : &*found;
}

// Reuses the const search and casts the constness away, which is valid because this overload runs
// only on a non-const record.
BegunTable* CopyRecord::table(const std::string& name) {
    return const_cast<BegunTable*>(std::as_const(*this).table(name));
}

// Example: three begun entries, two of them finished, give 2.
std::int32_t CopyRecord::finishedTables() const {
    return static_cast<std::int32_t>(
        std::count_if(begun.begin(), begun.end(), [](const BegunTable& t) { return t.finished; }));
}

std::string CopyRecord::startText() const {
    return formatLocalTime(
        std::chrono::system_clock::from_time_t(static_cast<std::time_t>(startedAt)),
        "%d.%m.%Y %H:%M");
}

// Whole seconds since the clock's epoch, truncated by duration_cast; this is the unit startText
// expects startedAt to hold.
std::int64_t secondsSinceEpoch(std::chrono::system_clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

}  // namespace dbcopy
