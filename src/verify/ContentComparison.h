#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "copy/CopyMap.h"
#include "copy/TableChoice.h"
#include "verify/TableContent.h"

namespace engine {
class Database;
}

namespace dbcopy {

class RecordYield;

// Per source table name, the records the copy went past because the target refused them.
using RefusedCounts = std::map<std::string, std::int64_t>;

// Told of each table's result as soon as its comparison has ended.
using TableContentHandler = std::function<void(const TableContent&)>;

// Compares, value by value, every chosen source table with its namesake in the target (or the
// table map gives it), in the source's table order, and returns one result per chosen source
// table. Fields are matched by name and by map's field rules as the copy matches them; the
// source is walked as the copy walks it (TableCopy::ActivateIndex), the target in the order its
// records were stored, from its last N records on, N being the source's record count. Each source
// value is converted for its target field by the engine's own write conversion and compared with
// the value the target holds, so that a number copied into a text field equals its text. Reads
// only: both databases may be opened read-only. Memory stays flat: the two tables are walked side
// by side. Calls yield.yieldPerRecord() after every record and onTable after every table. A table
// that refused gives records the copy went past: the target then holds that many fewer, and each
// source record whose value a target field refuses is counted as refused instead of compared.
// Throws engine::Error when a database cannot be read.
std::vector<TableContent> compareContent(engine::Database& source, engine::Database& target,
                                         const TableChoice& tables, const CopyMap& map,
                                         RecordYield& yield,
                                         const TableContentHandler& onTable = {},
                                         const RefusedCounts& refused = {});

}  // namespace dbcopy
