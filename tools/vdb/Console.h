#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace vdb {

// Where a command writes and how it asks the user: the terminal in the program, string streams
// and scripted answers in tests. Each way of asking is unset when no one can be asked (standard
// input is not a terminal).
struct Console {
    std::ostream& out;  // results: CSV, schema listings, summaries
    std::ostream& err;  // error messages and prompts
    // Asks the user for the login's password without echo.
    std::function<std::string()> askPassword;
    // The same for the target database's password, with its own prompt.
    std::function<std::string()> askTargetPassword;
    // Whether err is a terminal, where a progress display may be drawn.
    bool errIsTerminal = false;
    // Asks with this prompt for a secret, without echo: another user's password, a new one.
    std::function<std::string(const std::string& prompt)> askSecret;
    // Asks with this prompt for an answer typed with echo, e.g. "j" to go on.
    std::function<std::string(const std::string& prompt)> askAnswer;
};

}  // namespace vdb
