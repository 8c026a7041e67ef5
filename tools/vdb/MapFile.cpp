#include "vdb/MapFile.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

#include "engine/Error.h"
#include "engine/Utf8Path.h"
#include "engine/sqlite/text/Utf8Text.h"
#include "vdb/CommandError.h"

namespace vdb {

namespace {

// A table, or a table and a field, as one side of a rule names it.
struct RuleSide {
    std::string table;
    std::string field;
};

std::string_view trimmed(std::string_view text) {
    // Trimming spaces, tabs and carriage returns lets files with CRLF line endings read the same
    // as LF files.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The side "Tabelle" or "Tabelle.Feld"; nothing when a name is empty or a second dot follows.
std::optional<RuleSide> readSide(std::string_view text) {
    text = trimmed(text);
    const auto dot = text.find('.');
    if (dot == std::string_view::npos) {
        if (text.empty()) return std::nullopt;
        return RuleSide{std::string(text), {}};
    }
    const std::string_view table = trimmed(text.substr(0, dot));
    const std::string_view field = trimmed(text.substr(dot + 1));
    // "A.B.C" and "A." are refused; "A . B" is read as table A and field B.
    if (table.empty() || field.empty() || field.find('.') != std::string_view::npos) {
        return std::nullopt;
    }
    return RuleSide{std::string(table), std::string(field)};
}

// The rule of one line without its comment; nothing for a blank line. Throws UsageError.
std::optional<MapLine> readLine(const std::string& path, int number, std::string_view text) {
    const auto fail = [&](const std::string& reason) {
        throw UsageError(mapFileError(path, number, reason));
    };
    // The UTF-8 check comes before the comment is cut, so invalid bytes inside a comment fail the
    // line as well.
    if (engine::sqlite::codePointCountOfAny(text) < 0) fail("kein gültiger UTF-8-Text.");
    // Any '#' starts a comment, so no name in a rule can contain one.
    text = trimmed(text.substr(0, text.find('#')));
    if (text.empty()) return std::nullopt;
    const auto equals = text.find('=');
    // Exactly one '=' is required: "A = B = C" fails just as a line without one does.
    if (equals == std::string_view::npos || text.find('=', equals + 1) != std::string_view::npos) {
        fail("erwartet „Quelle = Ziel“, z. B. „Kunden.Name1 = Kunden.Firma“.");
    }
    const auto source = readSide(text.substr(0, equals));
    const auto target = readSide(text.substr(equals + 1));
    if (!source || !target) fail("jede Seite ist „Tabelle“ oder „Tabelle.Feld“.");
    // Both sides must be tables or both must be fields; "Kunden = Kontakte.Name" fails.
    if (source->field.empty() != target->field.empty()) {
        fail("ein Feld kann nur einem Feld zugeordnet werden, eine Tabelle nur einer Tabelle.");
    }
    return MapLine{number, source->table, source->field, target->table, target->field};
}

}  // namespace

std::string mapFileError(const std::string& path, int line, const std::string& reason) {
    return "Zuordnungsdatei " + engine::quoted(path) + ", Zeile " + std::to_string(line) + ": " +
           reason;
}

std::vector<MapLine> readMapFile(const std::string& path) {
    std::ifstream file(engine::pathFromUtf8(path), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    // Checked after reading, so a file that cannot be opened or read reports the path without a
    // line.
    if (!file || file.bad()) {
        throw UsageError("Zuordnungsdatei " + engine::quoted(path) + " kann nicht gelesen werden.");
    }
    std::vector<MapLine> rules;
    std::string line;
    // number counts every line, including blank and comment lines, so errors point at the line as
    // it appears in the file.
    for (int number = 1; std::getline(text, line); ++number) {
        // The byte-order mark is removed only from the first line, where an editor may have
        // written it.
        if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        if (auto rule = readLine(path, number, line)) rules.push_back(std::move(*rule));
    }
    return rules;
}

}  // namespace vdb
