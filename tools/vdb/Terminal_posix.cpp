/*
 * POSIX side of Terminal: the constructor and destructor do nothing, arguments are passed on as
 * given, the terminal checks use isatty, and lines come from std::cin, with EchoOff switching the
 * echo off only while readLine reads.
 */
#include "Terminal.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <optional>

namespace vdb {

namespace {

// Switches the terminal's echo off for its lifetime.
class EchoOff {
public:
    // When tcgetattr fails, for instance because input is not a terminal, nothing is changed and
    // the destructor restores nothing; TCSAFLUSH also drops input not yet read.
    EchoOff() : m_active(tcgetattr(STDIN_FILENO, &m_saved) == 0) {
        if (!m_active) return;
        termios silent = m_saved;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    ~EchoOff() {
        if (m_active) tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios m_saved{};
    bool m_active;
};

}  // namespace

Terminal::Terminal() = default;

Terminal::~Terminal() = default;

std::vector<std::string> Terminal::arguments(int argc, char** argv) {
    // argv[0], the program's name, is skipped; with argc 1 the result is empty.
    return std::vector<std::string>(argv + 1, argv + argc);
}

bool Terminal::inputIsTerminal() {
    return isatty(STDIN_FILENO) != 0;
}

bool Terminal::errorIsTerminal() {
    return isatty(STDERR_FILENO) != 0;
}

std::string Terminal::readLine(Echo echo) {
    // echoOff is destroyed on return, restoring the echo once the line has been read; at end of
    // input getline leaves line empty.
    std::optional<EchoOff> echoOff;
    if (echo == Echo::Off) echoOff.emplace();
    std::string line;
    std::getline(std::cin, line);
    return line;
}

}  // namespace vdb
