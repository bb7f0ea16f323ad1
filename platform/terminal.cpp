// The real host: a Linux terminal (xterm, VTE, tmux, the Linux console).
//
// The console's cells are drawn on the normal screen, so the last screen stays
// when the program ends. Frames are composed in memory (terminal_frame.h) from
// the cells that changed since the last frame and sent in one write, at most
// about 60 a second while output streams, and always before the program
// waits. The bytes read are made into keys by terminal_keys.h.
//
// The break request: the key Ctrl+\, read like any other key (the terminal
// sends no signals of its own, so a `make run` around the program is not
// stopped with it), and SIGINT, SIGTERM, SIGHUP and SIGQUIT sent to the
// process. Ctrl+\ is noticed as soon as input is read: at every frame and
// while waiting. A signal handler only sets flags and wakes a waiting poll;
// the program acts on them at fixed points.
// A terminal that is gone (hangup, a failed write) counts as a break request
// and is drawn on no more; after a hangup signal the cursor and autowrap are
// still given back if the terminal takes the bytes at once.
//
// Other signals: a stop signal (SIGTSTP, SIGTTIN, SIGTTOU) gives the terminal
// back, stops the process, and once it is continued raw mode is taken back
// and the whole screen redrawn. Every other signal that would end the
// process gives the terminal back first, then ends it with its own action.

#include "platform/platform.h"
#include "platform/terminal_frame.h"
#include "platform/terminal_keys.h"
#include "platform/tick_clock.h"
#include "platform/tone_queue.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using terminal_frame::restoreSequence;

constexpr int inFd = STDIN_FILENO;
constexpr int outFd = STDOUT_FILENO;

constexpr auto frameInterval = std::chrono::microseconds(16667);

// ---- Flags set by signal handlers -----------------------------------------

volatile sig_atomic_t breakFlag = 0;
volatile sig_atomic_t hangupFlag = 0;
volatile sig_atomic_t resizeFlag = 0;
volatile sig_atomic_t continuedFlag = 0;
int wakePipe[2] = {-1, -1};

// ---- Host state ------------------------------------------------------------

bool started = false;
bool stopped = false;
bool haveModes = false;
termios savedModes{};
termios rawModes{};
/// The terminal is gone: nothing more is drawn or read.
volatile sig_atomic_t gone = 0;
bool linuxConsoleTone = false;

const platform::Screen* screen = nullptr;
terminal_frame::Shown shown;
terminal_frame::Size size;
bool dirty = true;
Clock::time_point lastFrame{};

std::deque<platform::Key> typedKeys;
terminal_keys::PendingBytes input;  // bytes read but not yet made into keys

tone_queue::Queue tones;  // on the steady clock

// ---- Signals ---------------------------------------------------------------

/// Where the cursor goes when the terminal is given back from a signal
/// handler: the console's cursor as last drawn; row 0 when none is drawn.
volatile sig_atomic_t handBackRow = 0;
volatile sig_atomic_t handBackColumn = 0;

void wake() {
  if (wakePipe[1] >= 0) {
    const char byte = 0;
    [[maybe_unused]] ssize_t written = write(wakePipe[1], &byte, 1);
  }
}

extern "C" void onSignal(int number) {
  const int savedErrno = errno;
  switch (number) {
    case SIGWINCH:
      resizeFlag = 1;
      break;
    case SIGCONT:
      continuedFlag = 1;
      break;
    case SIGHUP:
      hangupFlag = 1;
      breakFlag = 1;
      break;
    default:
      breakFlag = 1;
      break;
  }
  wake();
  errno = savedErrno;
}

/// Appends the decimal digits of `value` (0 .. 999) at `out`.
char* appendDigits(char* out, int value) {
  if (value >= 100) *out++ = static_cast<char>('0' + value / 100);
  if (value >= 10) *out++ = static_cast<char>('0' + value / 10 % 10);
  *out++ = static_cast<char>('0' + value % 10);
  return out;
}

/// Gives the terminal back from a signal handler: its modes, then colours,
/// autowrap, the cursor shown and put where the console has it. Only while
/// the program's process group owns the terminal: in the background it is
/// another job's.
void giveTerminalBack() {
  const pid_t owner = tcgetpgrp(outFd);
  if (owner != -1 && owner != getpgrp()) return;
  if (haveModes) tcsetattr(inFd, TCSANOW, &savedModes);
  if (gone) return;
  char bytes[restoreSequence.size() + 16];
  char* end = std::copy(restoreSequence.begin(), restoreSequence.end(), bytes);
  if (handBackRow > 0) {
    *end++ = '\x1b';
    *end++ = '[';
    end = appendDigits(end, handBackRow);
    *end++ = ';';
    end = appendDigits(end, handBackColumn);
    *end++ = 'H';
  }
  [[maybe_unused]] ssize_t written = write(outFd, bytes, static_cast<std::size_t>(end - bytes));
}

/// A signal that ends the process: the terminal given back, then the
/// signal's own action.
extern "C" void onFatalSignal(int number) {
  giveTerminalBack();
  signal(number, SIG_DFL);
  raise(number);
}

void installHandler(int number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(number, &action, nullptr);
}

extern "C" void onStopSignal(int number);

/// The stop signals' handler blocks the three of them while it runs.
void installStopHandler(int number) {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  for (int stop : {SIGTSTP, SIGTTIN, SIGTTOU}) sigaddset(&action.sa_mask, stop);
  sigaction(number, &action, nullptr);
}

/// A stop signal: the terminal given back, the process stopped by the
/// signal's own action. Once continued (or at once, where the system
/// discards the stop of an orphaned process group) the next frame takes raw
/// mode back and redraws the whole screen.
extern "C" void onStopSignal(int number) {
  const int savedErrno = errno;
  giveTerminalBack();
  installHandler(number, SIG_DFL, 0);
  sigset_t unblocked;
  sigemptyset(&unblocked);
  sigaddset(&unblocked, number);
  sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
  raise(number);
  installStopHandler(number);
  continuedFlag = 1;
  wake();
  errno = savedErrno;
}

/// Every signal whose default action ends the process, other than the break
/// signals and SIGXFSZ (left to the program) and those ignored from the
/// start.
void installFatalHandlers() {
  std::vector<int> numbers = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,   SIGABRT,   SIGTRAP,
                              SIGSYS,  SIGUSR1, SIGUSR2, SIGALRM,  SIGVTALRM, SIGPROF,
                              SIGXCPU, SIGIO,   SIGPWR,  SIGSTKFLT};
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) numbers.push_back(number);
  for (int number : numbers) {
    struct sigaction old {};
    if (sigaction(number, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    installHandler(number, onFatalSignal, static_cast<int>(SA_RESETHAND | SA_NODEFER));
  }
}

// ---- Output ----------------------------------------------------------------

void markGone() {
  gone = 1;
  breakFlag = 1;
}

/// Writes all of `bytes`; a terminal that cannot take them any more is gone.
void sendBytes(std::string_view bytes) {
  while (!bytes.empty() && !gone) {
    if (hangupFlag) {
      markGone();
      return;
    }
    pollfd ready{outFd, POLLOUT, 0};
    // Once a break is asked for, a terminal that takes nothing for two
    // seconds is given up.
    const int result = poll(&ready, 1, breakFlag ? 2000 : -1);
    if (result < 0) {
      if (errno == EINTR) continue;
      markGone();
      return;
    }
    if (result == 0 || (ready.revents & (POLLERR | POLLHUP | POLLNVAL))) {
      markGone();
      return;
    }
    const ssize_t written = write(outFd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && (errno == EINTR || errno == EAGAIN)) {
      continue;
    } else {
      markGone();
      return;
    }
  }
}

void querySize() {
  winsize window{};
  if (ioctl(outFd, TIOCGWINSZ, &window) == 0 && window.ws_row > 0 && window.ws_col > 0) {
    size.rows = window.ws_row;
    size.columns = window.ws_col;
  }
}

void applyRawModes() {
  if (haveModes) tcsetattr(inFd, TCSANOW, &rawModes);
}

void pumpInput();

/// Sends what changed since the last frame.
void drawFrame() {
  lastFrame = Clock::now();
  if (hangupFlag) markGone();
  if (gone || screen == nullptr) return;
  if (continuedFlag) {
    continuedFlag = 0;
    applyRawModes();
    shown.valid = false;
  }
  if (resizeFlag) {
    resizeFlag = 0;
    querySize();
    shown.valid = false;
  }
  pumpInput();
  const std::string out = terminal_frame::composeFrame(*screen, size, shown);
  dirty = false;
  handBackRow = 0;
  handBackColumn = std::clamp(screen->cursorColumn, 1, platform::screenColumns);
  if (!terminal_frame::tooSmall(size))
    handBackRow = std::clamp(screen->cursorRow, 1, terminal_frame::drawnRows(size));
  if (!out.empty()) sendBytes(out);
}

// ---- Input -----------------------------------------------------------------

/// Makes keys of the bytes read; the break key sets the break request.
void parseInput() {
  for (const terminal_keys::TerminalKey& key : terminal_keys::takeKeys(input, Clock::now())) {
    if (key.breakKey)
      breakFlag = 1;
    else
      typedKeys.push_back(key.key);
  }
}

/// Reads what the terminal has sent; called when poll found it readable.
void readInput() {
  char buffer[4096];
  ssize_t count;
  do {
    count = read(inFd, buffer, sizeof buffer);
  } while (count < 0 && errno == EINTR);
  if (count > 0) {
    terminal_keys::addBytes(input, std::string_view(buffer, static_cast<std::size_t>(count)),
                            Clock::now());
  } else if (count == 0 || errno != EAGAIN) {
    markGone();
  }
  parseInput();
}

void drainWakePipe() {
  char buffer[64];
  while (wakePipe[0] >= 0 && read(wakePipe[0], buffer, sizeof buffer) > 0) {
  }
}

/// Waits up to `timeout` (negative: no limit) for input or a signal.
void waitForEvents(int timeoutMs) {
  pollfd fds[2] = {{wakePipe[0], POLLIN, 0}, {inFd, POLLIN, 0}};
  const nfds_t count = gone ? 1 : 2;
  const int result = poll(fds, count, timeoutMs);
  if (result <= 0) return;
  if (fds[0].revents) drainWakePipe();
  if (count == 2 && fds[1].revents) {
    if (fds[1].revents & POLLIN) {
      readInput();
    } else {
      markGone();
    }
  }
}

void pumpInput() {
  if (gone) return;
  pollfd ready{inFd, POLLIN, 0};
  if (poll(&ready, 1, 0) > 0) {
    if (ready.revents & POLLIN) {
      readInput();
    } else {
      markGone();
    }
  }
  if (!input.bytes.empty()) parseInput();
}

// ---- Tones -----------------------------------------------------------------

tone_queue::Time toneTime() {
  return std::chrono::duration_cast<tone_queue::Time>(Clock::now().time_since_epoch());
}

/// Sounds a tone for `length`: the Linux console's own tone, else the bell.
void soundNow(tone_queue::Time length) {
  if (linuxConsoleTone) {
    const auto ms = std::chrono::duration_cast<milliseconds>(length).count();
    ioctl(
        outFd, KDMKTONE,
        static_cast<unsigned long>((std::max<long long>(ms, 1) << 16) | tone_queue::pitchDivisor));
  } else {
    sendBytes("\a");
  }
}

/// Starts the tones whose time has come and forgets those played out.
void serviceTones() {
  const tone_queue::Time now = toneTime();
  tone_queue::dropPlayed(tones, now);
  for (const tone_queue::Tone& tone : tone_queue::takeDue(tones, now)) soundNow(tone.end - now);
}

/// Milliseconds until the next tone starts or ends, or -1.
int msToNextTone() {
  const std::optional<tone_queue::Time> next = tone_queue::nextChange(tones);
  if (!next) return -1;
  const auto left = std::chrono::duration_cast<milliseconds>(*next - toneTime()).count();
  return static_cast<int>(std::clamp<long long>(left + 1, 0, 1000));
}

void silence() {
  if (linuxConsoleTone) ioctl(outFd, KDMKTONE, 0UL);
}

/// Waits for events, for at most `timeoutMs`, then does what they ask.
void serviceFor(int timeoutMs) {
  const int toneMs = msToNextTone();
  if (toneMs >= 0 && (timeoutMs < 0 || toneMs < timeoutMs)) timeoutMs = toneMs;
  waitForEvents(timeoutMs);
  serviceTones();
  if (resizeFlag || continuedFlag) drawFrame();
}

// ---- The clock ---------------------------------------------------------------

/// The clock's ticks since the monotonic clock's start.
tick_clock::TickTime tickTime() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return tick_clock::tickTime(std::chrono::seconds(now.tv_sec) +
                              std::chrono::nanoseconds(now.tv_nsec));
}

void stopAtExit() {
  platform::stopPlatform();
}

}  // namespace

namespace platform {

void startPlatform() {
  if (started) return;
  started = true;
  if (isatty(inFd) && tcgetattr(inFd, &savedModes) == 0) {
    haveModes = true;
    rawModes = savedModes;
    rawModes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR |
                                               ISTRIP | INPCK | BRKINT | PARMRK);
    rawModes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    rawModes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN | ISIG);
    rawModes.c_cc[VMIN] = 1;
    rawModes.c_cc[VTIME] = 0;
    tcsetattr(inFd, TCSANOW, &rawModes);
  }
  if (pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) wakePipe[0] = wakePipe[1] = -1;
  for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGCONT}) {
    installHandler(number, onSignal, 0);
  }
  for (int number : {SIGTSTP, SIGTTIN, SIGTTOU}) installStopHandler(number);
  installFatalHandlers();
  signal(SIGPIPE, SIG_IGN);
  std::atexit(stopAtExit);

  querySize();
  linuxConsoleTone = ioctl(outFd, KDMKTONE, 0UL) == 0;
  sendBytes(terminal_frame::startBytes(size));
  shown = terminal_frame::Shown{};
  dirty = true;
}

void stopPlatform() {
  if (!started || stopped) return;
  stopped = true;
  if (!gone && screen != nullptr && (dirty || resizeFlag || !shown.valid)) drawFrame();
  if (!gone) {
    sendBytes(terminal_frame::stopBytes(screen, size));
  } else {
    // After a hangup signal the terminal may still be there: one attempt,
    // if it can take the bytes at once.
    pollfd ready{outFd, POLLOUT, 0};
    const std::string bytes = terminal_frame::stopBytes(screen, size);
    if (poll(&ready, 1, 0) == 1 && ready.revents == POLLOUT) {
      [[maybe_unused]] ssize_t written = write(outFd, bytes.data(), bytes.size());
    }
  }
  silence();
  if (haveModes) tcsetattr(inFd, TCSANOW, &savedModes);
}

void attachScreen(const Screen& attached) {
  screen = &attached;
  dirty = true;
}

void screenChanged() {
  dirty = true;
  if (!started) return;
  if (!tones.tones.empty()) serviceTones();
  if (Clock::now() - lastFrame >= frameInterval) drawFrame();
}

void showScreenNow() {
  if (!started) return;
  if (dirty || resizeFlag || continuedFlag || !shown.valid) drawFrame();
}

std::optional<Key> waitForKey() {
  for (;;) {
    if (!typedKeys.empty()) {
      const Key key = typedKeys.front();
      typedKeys.pop_front();
      return key;
    }
    if (hangupFlag || !started) markGone();
    if (gone) breakFlag = 1;
    if (breakFlag) return std::nullopt;
    showScreenNow();
    serviceFor(terminal_keys::msUntilTimeout(input, Clock::now()));
    if (!input.bytes.empty()) parseInput();
  }
}

void discardTypeAhead() {
  typedKeys.clear();
  input.bytes.clear();
  if (haveModes && !gone) tcflush(inFd, TCIFLUSH);
}

std::uint32_t clockTicks() {
  return static_cast<std::uint32_t>(tickTime().ticks);
}

void waitForTickChange(std::uint32_t ticks) {
  for (;;) {
    const tick_clock::TickTime now = tickTime();
    if (static_cast<std::uint32_t>(now.ticks) != ticks) return;
    const auto left = std::chrono::ceil<milliseconds>(tick_clock::untilNextTick(now)).count();
    serviceFor(static_cast<int>(std::max<long long>(left, 1)));
  }
}

void soundTone() {
  serviceTones();
  while (tone_queue::full(tones)) {
    serviceFor(msToNextTone());
    serviceTones();
  }
  tone_queue::add(tones, toneTime());
  serviceTones();
}

void finishTones() {
  serviceTones();
  while (!tones.tones.empty()) {
    serviceFor(msToNextTone());
    serviceTones();
  }
  silence();
}

bool breakRequested() {
  if (hangupFlag) markGone();
  return breakFlag != 0;
}

}  // namespace platform