#pragma once

#include "engine/sqlite/catalog/Schema.h"

namespace engine::sqlite {

// Checks schema and turns it into a new file's catalog: fresh ids, every index built, each
// password replaced by its hash.
// Throws engine::Error InvalidArgument, naming the problem, for: no user, no table
// fields, an empty name, names that repeat (case-insensitively) among users, tables,
// a table's fields or a table's indexes, a text size outside 1..65535, an index without
// fields or with a field its table lacks.
Schema catalogFromSchema(Schema schema);

}  // namespace engine::sqlite
