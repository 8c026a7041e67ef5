/*
 * Asks on the terminal by writing a prompt to standard error and reading one line through
 * Terminal::readLine; the two password prompts are askSecretOnTerminal with fixed text.
 */
#include "TerminalPrompt.h"

#include <iostream>

#include "Terminal.h"

namespace vdb {

std::string askSecretOnTerminal(const std::string& prompt) {
    // Flushed so the prompt is visible before reading waits for input.
    std::cerr << prompt << std::flush;
    const std::string secret = Terminal::readLine(Terminal::Echo::Off);
    // Ends the prompt's line, since the Enter typed after the secret was not echoed.
    std::cerr << "\n";
    return secret;
}

std::string askAnswerOnTerminal(const std::string& prompt) {
    std::cerr << prompt << std::flush;
    return Terminal::readLine(Terminal::Echo::On);
}

std::string askPasswordOnTerminal() {
    return askSecretOnTerminal("Kennwort: ");
}

std::string askTargetPasswordOnTerminal() {
    return askSecretOnTerminal("Kennwort der Zieldatenbank: ");
}

}  // namespace vdb
