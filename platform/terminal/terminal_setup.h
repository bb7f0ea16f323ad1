// How the terminal host takes the terminal and the process over: the modes
// it reads keys in and the signals it handles. Pure data for the host, which
// makes the system calls.
//
// Ctrl+\ is read as a key; the break signals come from outside. A stop
// signal gives the terminal back while the process is stopped. Every other
// signal that would end the process gives the terminal back first, except
// SIGXFSZ, which the program meets as a failed write, and SIGPIPE, ignored.
#pragma once

#include <signal.h>
#include <termios.h>

#include <array>
#include <vector>

namespace terminal_setup {

/// The modes the keys are read in, made from the terminal's own: each byte
/// as it is typed, no echo, no signals or flow control from keys, output
/// sent as written. Everything else stays as `saved` has it.
termios rawModes(termios saved);

/// The signals that set the break request.
constexpr std::array<int, 4> breakSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
/// The stop signals, each blocking the others while its handler runs.
constexpr std::array<int, 3> stopSignals = {SIGTSTP, SIGTTIN, SIGTTOU};
/// The signals that change what is drawn: a new window size, the process
/// continued.
constexpr std::array<int, 2> redrawSignals = {SIGWINCH, SIGCONT};
/// Every other signal whose default action ends the process, the real-time
/// signals included.
std::vector<int> endingSignals();

}  // namespace terminal_setup
