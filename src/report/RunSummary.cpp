/*
 * Derives a run's overall result and record total from its table and index rows. It also merges in
 * findings made after the run: the results of the value-by-value comparison and the map rules the
 * run never applied.
 */
#include "report/RunSummary.h"

#include <algorithm>

namespace dbcopy {

namespace {

bool contentFault(const TableSummary& table) {
    // Only a copied table can have a content fault, and one the comparison never reported counts
    // as a fault.
    return table.status == TableStatus::Copied &&
           (!table.content || table.content->result != TableContent::Result::Equal);
}

}  // namespace

void RunSummary::setContent(const std::vector<TableContent>& results) {
    contentChecked = true;
    for (TableSummary& table : tables) {
        const auto result = std::find_if(
            results.begin(), results.end(),
            [&table](const TableContent& content) { return content.name == table.name; });
        // Tables without a result keep the content they already had; if names are duplicated, the
        // first result wins.
        if (result != results.end()) table.content = *result;
    }
}

void RunSummary::setMapRules(const std::vector<std::string>& rules) {
    // Rebuilt from scratch on each call, so mapRulesUsed must already be complete.
    mapRulesUnmatched.clear();
    for (const std::string& rule : rules) {
        if (std::find(mapRulesUsed.begin(), mapRulesUsed.end(), rule) == mapRulesUsed.end()) {
            mapRulesUnmatched.push_back(rule);
        }
    }
}

RunStatus RunSummary::status() const {
    if (end == RunEnd::Cancelled) return RunStatus::Cancelled;
    // Running is treated like Failed, so a run that never reported its end is never Ok.
    if (end != RunEnd::Finished) return RunStatus::Failed;
    const bool tableFault =
        std::any_of(tables.begin(), tables.end(), [this](const TableSummary& t) {
            return t.status == TableStatus::Failed || t.checkFailed || t.rejected > 0 ||
                   (t.status == TableStatus::Copied && !t.verified) ||
                   (contentChecked && contentFault(t));
        });
    const bool indexFault = std::any_of(indexes.begin(), indexes.end(),
                                        [](const IndexSummary& index) { return index.error; });
    return tableFault || indexFault ? RunStatus::Partial : RunStatus::Ok;
}

std::int64_t RunSummary::recordsCopied() const {
    std::int64_t total = 0;
    for (const TableSummary& table : tables) total += table.copied;
    return total;
}

}  // namespace dbcopy
