/*
 * Checks the raw terminal settings derived from saved ones, flag field by flag field, and the
 * sorting of signal numbers into roles that must not overlap.
 */
#include "platform/terminal_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

TEST(TerminalSetup, RawModesClearWhatTurnsKeysIntoSomethingElse) {
  // Flags to be cleared sit beside flags that must survive, so clearing too much fails as surely
  // as clearing too little.
  termios saved{};
  saved.c_iflag = ICRNL | IXON | IUTF8 | BRKINT;
  saved.c_oflag = OPOST | ONLCR;
  saved.c_cflag = CS8 | CREAD;
  saved.c_lflag = ICANON | ECHO | ISIG | IEXTEN | ECHOE;
  // With 0 and 5 a read could return empty after half a second; the raw settings must replace
  // both.
  saved.c_cc[VMIN] = 0;
  saved.c_cc[VTIME] = 5;
  saved.c_cc[VINTR] = 3;
  const termios raw = terminal_setup::rawModes(saved);
  struct Case {
    const char* what;
    tcflag_t got, expected;
  } cases[] = {
      {"input: no CR to LF, no flow control, no break signal; UTF-8 kept", raw.c_iflag, IUTF8},
      {"output: sent as written; the mapping kept for later", raw.c_oflag, ONLCR},
      {"control: unchanged", raw.c_cflag, CS8 | CREAD},
      {"local: no line editing, echo or signals from keys", raw.c_lflag, ECHOE},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
  EXPECT_EQ(raw.c_cc[VMIN], 1);  // each byte as it comes
  EXPECT_EQ(raw.c_cc[VTIME], 0);
  EXPECT_EQ(raw.c_cc[VINTR], 3);
}

TEST(TerminalSetup, EachSignalHasOneRole) {
  // A multiset keeps duplicates, so a signal listed under two roles counts 2 and fails; a plain
  // set would hide it.
  std::multiset<int> all;
  for (int number : terminal_setup::breakSignals) all.insert(number);
  for (int number : terminal_setup::stopSignals) all.insert(number);
  for (int number : terminal_setup::redrawSignals) all.insert(number);
  const std::vector<int> ending = terminal_setup::endingSignals();
  all.insert(ending.begin(), ending.end());
  for (int number : all) EXPECT_EQ(all.count(number), 1u) << number;
  // The loop above sees only listed signals; this one catches a missing one.
  for (int number : {SIGSEGV, SIGABRT, SIGUSR1, SIGRTMIN, SIGRTMAX})
    EXPECT_EQ(all.count(number), 1u) << number;
  // A failed write past the file-size limit is the program's to report;
  // these others end nothing.
  for (int number : {SIGXFSZ, SIGPIPE, SIGCHLD, SIGKILL, SIGSTOP})
    EXPECT_EQ(all.count(number), 0u) << number;
}

}  // namespace
