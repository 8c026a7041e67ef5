#pragma once

#include <string>

namespace vdb {

// Asks on the terminal: writes the prompt to standard error and reads one line from standard
// input, restoring the terminal afterwards.

// A password, with the echo switched off, after "Kennwort: ".
std::string askPasswordOnTerminal();

// The same with the prompt "Kennwort der Zieldatenbank: ".
std::string askTargetPasswordOnTerminal();

// A secret after prompt, with the echo switched off.
std::string askSecretOnTerminal(const std::string& prompt);

// An answer after prompt, shown as it is typed.
std::string askAnswerOnTerminal(const std::string& prompt);

}  // namespace vdb
