#include "platform/terminal/terminal_setup.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>

namespace {

TEST(TerminalSetup, RawModesClearWhatTurnsKeysIntoSomethingElse) {
  termios saved{};
  saved.c_iflag = ICRNL | IXON | IUTF8 | BRKINT;
  saved.c_oflag = OPOST | ONLCR;
  saved.c_cflag = CS8 | CREAD;
  saved.c_lflag = ICANON | ECHO | ISIG | IEXTEN | ECHOE;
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
  std::multiset<int> all;
  for (int number : terminal_setup::breakSignals) all.insert(number);
  for (int number : terminal_setup::stopSignals) all.insert(number);
  for (int number : terminal_setup::redrawSignals) all.insert(number);
  const std::vector<int> ending = terminal_setup::endingSignals();
  all.insert(ending.begin(), ending.end());
  for (int number : all) EXPECT_EQ(all.count(number), 1u) << number;
  for (int number : {SIGSEGV, SIGABRT, SIGUSR1, SIGRTMIN, SIGRTMAX})
    EXPECT_EQ(all.count(number), 1u) << number;
  // A failed write past the file-size limit is the program's to report;
  // these others end nothing.
  for (int number : {SIGXFSZ, SIGPIPE, SIGCHLD, SIGKILL, SIGSTOP})
    EXPECT_EQ(all.count(number), 0u) << number;
}

/// What signal `number` does by default, as the system acts on it in a
/// child process of a group of its own (not orphaned, so that a stop
/// signal stops it): ends it, stops it, neither; or none of this, as the
/// system lets no program handle it (SIGKILL, SIGSTOP, those the C library
/// keeps for itself).
enum class DefaultAction { ends, stops, neither, notHandled };

DefaultAction defaultActionOf(int number) {
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    if (sigaction(number, &action, nullptr) != 0) _exit(3);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, number);
    sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
    raise(number);
    _exit(0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, WUNTRACED) != child) return DefaultAction::notHandled;
  if (WIFSTOPPED(status)) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return DefaultAction::stops;
  }
  if (WIFSIGNALED(status)) return DefaultAction::ends;
  return WEXITSTATUS(status) == 3 ? DefaultAction::notHandled : DefaultAction::neither;
}

// Checked against the system's own actions, signal by signal: every signal
// that would end the process is handled (the terminal given back first), or
// is one of the two the program ignores; every stop signal is handled; no
// signal is handled as ending the process that does not.
TEST(TerminalSetup, EverySignalThatWouldEndOrStopTheProgramIsHandled) {
  std::set<int> ending(terminal_setup::breakSignals.begin(), terminal_setup::breakSignals.end());
  const std::vector<int> others = terminal_setup::endingSignals();
  ending.insert(others.begin(), others.end());
  const std::set<int> ignored = {SIGXFSZ, SIGPIPE};
  const std::set<int> stopping(terminal_setup::stopSignals.begin(),
                               terminal_setup::stopSignals.end());
  std::set<int> endingByDefault;
  for (int number = 1; number < NSIG; ++number) {
    const DefaultAction action = defaultActionOf(number);
    const char* name = sigabbrev_np(number);
    const std::string what = std::to_string(number) + " " + (name ? name : "(real-time)");
    switch (action) {
      case DefaultAction::ends:
        endingByDefault.insert(number);
        EXPECT_EQ(ending.count(number) + ignored.count(number), 1u) << what;
        break;
      case DefaultAction::stops:
        EXPECT_EQ(stopping.count(number), 1u) << what;
        break;
      case DefaultAction::neither:
      case DefaultAction::notHandled:
        EXPECT_EQ(ending.count(number) + stopping.count(number), 0u) << what;
        break;
    }
  }
  // The probe sees the system act: these end a process, SIGCHLD does not.
  for (int number : {SIGTERM, SIGSEGV, SIGUSR2, SIGSTKFLT, SIGRTMIN, SIGRTMAX})
    EXPECT_EQ(endingByDefault.count(number), 1u) << number;
  EXPECT_EQ(endingByDefault.count(SIGCHLD), 0u);
}

}  // namespace
