#include "platform/terminal/terminal_setup.h"

namespace terminal_setup {

termios rawModes(termios saved) {
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP |
                                        INPCK | BRKINT | PARMRK);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

std::vector<int> endingSignals() {
  std::vector<int> numbers = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,   SIGABRT,   SIGTRAP,
                              SIGSYS,  SIGUSR1, SIGUSR2, SIGALRM,  SIGVTALRM, SIGPROF,
                              SIGXCPU, SIGIO,   SIGPWR,  SIGSTKFLT};
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) numbers.push_back(number);
  return numbers;
}

}  // namespace terminal_setup
