#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "engine/sqlite/SqliteEngine.h"

namespace vdb {

// `vdb demo FILE [--records N] [--unencrypted]`: writes a new sample database (see DemoData.h)
// of this protection with N customers and reports its tables, user and password on out. Refuses an
// existing file (engine::Error FileExists); when filling fails, removes the new file again and
// passes the engine::Error on.
void demoCommand(const std::string& file, std::int32_t customers,
                 engine::sqlite::Protection protection, std::ostream& out);

}  // namespace vdb
