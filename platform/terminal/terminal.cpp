// The real host: a Linux terminal (xterm, VTE, tmux, the Linux console): the
// system calls, the signals and the loop around the pure pieces (frames in
// terminal_frame.h, keys in terminal_keys.h, modes and signals in
// terminal_setup.h). A frame of the cells changed is sent in one write, at
// most about 60 a second while output streams (paced by the coarse clock,
// cheap to read at every change), and always before a wait.
//
// The break request: the key Ctrl+\ (the terminal sends no signals of its
// own, so a `make run` around the program is not stopped with it), noticed
// as soon as input is read, at every frame and while waiting; and the break
// signals. A handler only sets flags and wakes a waiting poll; the program
// acts on them at fixed points. A terminal that is gone (hangup, a failed
// write) counts as a break request and is drawn on no more; after a hangup
// the cursor and autowrap are still given back if it takes the bytes at once.

#include "platform/before_showing.h"
#include "platform/platform.h"
#include "platform/terminal/terminal_frame.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminal_setup.h"
#include "platform/tick_clock.h"
#include "platform/tone_queue.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <span>
#include <string>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int inFd = STDIN_FILENO;
constexpr int outFd = STDOUT_FILENO;

constexpr auto frameInterval = std::chrono::microseconds(16667);

// ---- State: first the flags that signal handlers set -----------------------

volatile sig_atomic_t breakFlag = 0;
volatile sig_atomic_t hangupFlag = 0;
volatile sig_atomic_t resizeFlag = 0;
volatile sig_atomic_t continuedFlag = 0;
int wakePipe[2] = {-1, -1};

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
/// When the last frame was sent, by the coarse monotonic clock.
std::chrono::nanoseconds lastFrame{};

std::deque<platform::Key> typedKeys;
terminal_keys::PendingBytes input;  // bytes read but not yet made into keys

tone_queue::Queue tones;  // on the steady clock

// ---- Signals ---------------------------------------------------------------

/// Where the cursor goes when the terminal is given back from a signal
/// handler, as row * 256 + column: the console's cursor as last drawn; row 0
/// when none is drawn. One value, so that a handler never sees half of it.
volatile sig_atomic_t handBackPlace = 0;

void wake() {
  if (wakePipe[1] >= 0) {
    const char byte = 0;
    [[maybe_unused]] ssize_t written = write(wakePipe[1], &byte, 1);
  }
}

extern "C" void onSignal(int number) {
  const int savedErrno = errno;
  if (number == SIGWINCH) {
    resizeFlag = 1;
  } else if (number == SIGCONT) {
    continuedFlag = 1;
  } else {
    if (number == SIGHUP) hangupFlag = 1;
    breakFlag = 1;
  }
  wake();
  errno = savedErrno;
}

/// Gives the terminal back from a signal handler: its modes, then colours,
/// autowrap, the cursor shown and put where the console has it (and, when
/// the signal ends the process, on to a line of its own). Only while the
/// program's process group owns the terminal: in the background it is
/// another job's.
void giveTerminalBack(terminal_frame::CursorEnd ending) {
  const pid_t owner = tcgetpgrp(outFd);
  if (owner != -1 && owner != getpgrp()) return;
  if (haveModes) tcsetattr(inFd, TCSANOW, &savedModes);
  if (gone) return;
  const terminal_frame::FixedBytes bytes =
      terminal_frame::giveBackBytes({handBackPlace / 256, handBackPlace % 256}, ending);
  [[maybe_unused]] ssize_t written = write(outFd, bytes.bytes.data(), bytes.size);
}

/// A signal that ends the process: the terminal given back, then the
/// signal's own action.
extern "C" void onFatalSignal(int number) {
  giveTerminalBack(terminal_frame::CursorEnd::freshLine);
  signal(number, SIG_DFL);
  raise(number);
}

/// Handles signal `number` with `handler`, the signals `blocked` blocked
/// while it runs.
void installHandler(int number, void (*handler)(int), int flags,
                    std::span<const int> blocked = {}) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int other : blocked) sigaddset(&action.sa_mask, other);
  action.sa_flags = flags;
  sigaction(number, &action, nullptr);
}

/// A stop signal: the terminal given back, the process stopped by the
/// signal's own action. Once continued (or at once, where the system
/// discards the stop of an orphaned process group) the next frame takes raw
/// mode back and redraws the whole screen.
extern "C" void onStopSignal(int number) {
  const int savedErrno = errno;
  // The run goes on once continued, at the same place.
  giveTerminalBack(terminal_frame::CursorEnd::inPlace);
  installHandler(number, SIG_DFL, 0);
  sigset_t unblocked;
  sigemptyset(&unblocked);
  sigaddset(&unblocked, number);
  sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
  raise(number);
  installHandler(number, onStopSignal, 0, terminal_setup::stopSignals);
  continuedFlag = 1;
  wake();
  errno = savedErrno;
}

// ---- Output ----------------------------------------------------------------

void markGone() {
  gone = 1;
  breakFlag = 1;
}

/// Writes all of `bytes`; a terminal that cannot take them any more is gone.
void sendBytes(std::string_view bytes) {
  while (!bytes.empty() && !gone) {
    pollfd ready{outFd, POLLOUT, 0};
    // Once a break is asked for, a terminal that takes nothing for two
    // seconds is given up; after a hangup, at once, also one that came
    // during the wait.
    const int result = hangupFlag ? 0 : poll(&ready, 1, breakFlag ? 2000 : -1);
    if (result < 0 && errno == EINTR) continue;
    if (result <= 0 || hangupFlag || (ready.revents & (POLLERR | POLLHUP | POLLNVAL))) {
      markGone();
      return;
    }
    const ssize_t written = write(outFd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written == 0 || (errno != EINTR && errno != EAGAIN)) {
      markGone();
    }
  }
}

void querySize() {
  winsize window{};
  if (ioctl(outFd, TIOCGWINSZ, &window) == 0 && window.ws_row > 0 && window.ws_col > 0)
    size = {window.ws_row, window.ws_col};
}

// ---- Input -----------------------------------------------------------------

/// Makes keys of the bytes read; the break key sets the break request.
void parseInput() {
  if (terminal_keys::takeKeysInto(input, Clock::now(), typedKeys)) breakFlag = 1;
}

/// Reads what the terminal has sent; called when poll found it readable.
void readInput() {
  char buffer[4096];
  ssize_t count = read(inFd, buffer, sizeof buffer);
  while (count < 0 && errno == EINTR) count = read(inFd, buffer, sizeof buffer);
  if (count > 0) {
    terminal_keys::addBytes(input, std::string_view(buffer, static_cast<std::size_t>(count)),
                            Clock::now());
  } else if (count == 0 || errno != EAGAIN) {
    markGone();
  }
  parseInput();
}

/// What poll found on the terminal's input: bytes to read, or its end.
void takeInput(short events) {
  if (events & POLLIN) {
    readInput();
  } else if (events != 0) {
    markGone();
  }
}

/// Waits up to `timeoutMs` milliseconds (negative: no limit) for input or a
/// signal.
void waitForEvents(int timeoutMs) {
  pollfd fds[2] = {{wakePipe[0], POLLIN, 0}, {inFd, POLLIN, 0}};
  const nfds_t count = gone ? 1 : 2;
  if (poll(fds, count, timeoutMs) <= 0) return;
  char drained[64];
  while (fds[0].revents && read(wakePipe[0], drained, sizeof drained) > 0) continue;
  if (count == 2) takeInput(fds[1].revents);
}

void pumpInput() {
  if (gone) return;
  pollfd ready{inFd, POLLIN, 0};
  if (poll(&ready, 1, 0) > 0) takeInput(ready.revents);
  if (!input.bytes.empty()) parseInput();
}

/// The monotonic clock as of its last tick (a few milliseconds' steps): read
/// without asking the hardware, so it is cheap enough for every screen change.
std::chrono::nanoseconds coarseNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

/// Sends what changed since the last frame.
void drawFrame() {
  lastFrame = coarseNow();
  if (hangupFlag) markGone();
  if (gone || screen == nullptr) return;
  if (continuedFlag) {
    continuedFlag = 0;
    if (haveModes) tcsetattr(inFd, TCSANOW, &rawModes);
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
  const terminal_frame::HandBack place = terminal_frame::handBack(screen, size);
  handBackPlace = place.row * 256 + place.column;
  if (!out.empty()) sendBytes(out);
}

// ---- Tones and the clock ---------------------------------------------------

tone_queue::Time toneTime() {
  return std::chrono::duration_cast<tone_queue::Time>(Clock::now().time_since_epoch());
}

/// Sounds a tone for `length`: the Linux console's own tone, else the bell.
void soundNow(tone_queue::Time length) {
  if (!linuxConsoleTone) return sendBytes("\a");
  const auto ms = std::max<long long>(std::chrono::duration_cast<milliseconds>(length).count(), 1);
  ioctl(outFd, KDMKTONE, static_cast<unsigned long>(ms << 16 | tone_queue::pitchDivisor));
}

/// Starts the tones whose time has come and forgets those played out.
void serviceTones() {
  const tone_queue::Time now = toneTime();
  tone_queue::dropPlayed(tones, now);
  for (const tone_queue::Tone& tone : tone_queue::takeDue(tones, now)) soundNow(tone.end - now);
}

void silence() {
  if (linuxConsoleTone) ioctl(outFd, KDMKTONE, 0UL);
}

/// Waits for events, for at most `timeoutMs` (negative: until the next tone
/// starts or ends, or an event), then does what they ask.
void serviceFor(int timeoutMs) {
  const int toneMs = tone_queue::msUntilNextChange(tones, toneTime());
  if (toneMs >= 0 && (timeoutMs < 0 || toneMs < timeoutMs)) timeoutMs = toneMs;
  waitForEvents(timeoutMs);
  serviceTones();
  if (resizeFlag || continuedFlag) drawFrame();
}

/// Plays the tones until the queue has room for one more, or (`all`) until
/// every tone has played.
void playTones(bool all) {
  serviceTones();
  while (all ? !tones.tones.empty() : tone_queue::full(tones)) serviceFor(-1);
}

/// The clock's ticks since the monotonic clock's start.
tick_clock::TickTime tickTime() {
  return tick_clock::tickTime(Clock::now().time_since_epoch());
}

}  // namespace

namespace platform {

void startPlatform() {
  if (started) return;
  started = true;
  if (isatty(inFd) && tcgetattr(inFd, &savedModes) == 0) {
    haveModes = true;
    rawModes = terminal_setup::rawModes(savedModes);
    tcsetattr(inFd, TCSANOW, &rawModes);
  }
  if (pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) wakePipe[0] = wakePipe[1] = -1;
  for (int number : terminal_setup::breakSignals) installHandler(number, onSignal, 0);
  for (int number : terminal_setup::redrawSignals) installHandler(number, onSignal, 0);
  for (int number : terminal_setup::stopSignals)
    installHandler(number, onStopSignal, 0, terminal_setup::stopSignals);
  // The signals that end the process, but for those ignored from the start.
  for (int number : terminal_setup::endingSignals()) {
    struct sigaction old {};
    if (sigaction(number, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
      installHandler(number, onFatalSignal, static_cast<int>(SA_RESETHAND | SA_NODEFER));
  }
  signal(SIGPIPE, SIG_IGN);
  std::atexit([] { platform::stopPlatform(); });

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
  // A run ends on a break only at a fixed point once the flag is set.
  const std::string bytes = terminal_frame::stopBytes(
      screen, size,
      breakFlag ? terminal_frame::CursorEnd::freshLine : terminal_frame::CursorEnd::inPlace);
  pollfd ready{outFd, POLLOUT, 0};
  if (!gone) {
    sendBytes(bytes);
  } else if (poll(&ready, 1, 0) == 1 && ready.revents == POLLOUT) {
    // After a hangup the terminal may still be there: one try, if it takes the bytes at once.
    [[maybe_unused]] ssize_t written = write(outFd, bytes.data(), bytes.size());
  }
  silence();
  if (haveModes) tcsetattr(inFd, TCSANOW, &savedModes);
}

void attachScreen(const Screen& attached, void (*handOver)()) {
  screen = &attached;
  before_showing::keep(handOver);
  dirty = true;
}

void screenChanged() {
  dirty = true;
  if (!started) return;
  if (!tones.tones.empty()) serviceTones();
  // A change is seen only once a frame shows it: the file takes the items
  // just before that frame.
  if (coarseNow() - lastFrame >= frameInterval) {
    before_showing::run();
    drawFrame();
  }
}

void showScreenNow() {
  if (!started) return;
  if (dirty || resizeFlag || continuedFlag || !shown.valid) drawFrame();
}

std::optional<Key> waitForKey() {
  for (;;) {
    if (std::optional<Key> key = terminal_keys::nextTyped(typedKeys)) return key;
    if (hangupFlag || !started) markGone();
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
  playTones(false);
  tone_queue::add(tones, toneTime());
  serviceTones();
}

void finishTones() {
  playTones(true);
  silence();
}

bool breakRequested() {
  if (hangupFlag) markGone();
  return breakFlag != 0;
}

void noteProgress(int, int, int) {}
void noteEntry(Entry) {}

}  // namespace platform