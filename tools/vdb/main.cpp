/*
 * Prepares the terminal, fills a Console with the standard streams, the terminal prompts when
 * standard input is a terminal, and whether standard error is one, then returns what
 * runCommandLine returns.
 */
#include <iostream>

#include "Terminal.h"
#include "TerminalPrompt.h"
#include "vdb/CommandLine.h"

int main(int argc, char** argv) {
    // Lives until main returns, so its stream settings hold during runCommandLine and are restored
    // after it.
    const vdb::Terminal terminal;
    vdb::Console console{std::cout, std::cerr, nullptr, nullptr, false, nullptr, nullptr};
    if (vdb::Terminal::inputIsTerminal()) {
        console.askPassword = vdb::askPasswordOnTerminal;
        console.askTargetPassword = vdb::askTargetPasswordOnTerminal;
        console.askSecret = vdb::askSecretOnTerminal;
        console.askAnswer = vdb::askAnswerOnTerminal;
    }
    console.errIsTerminal = vdb::Terminal::errorIsTerminal();
    return vdb::runCommandLine(vdb::Terminal::arguments(argc, argv), console);
}
