// The real host: a Linux terminal (xterm, VTE, tmux, the Linux console).
//
// The console's cells are drawn on the normal screen, so the last screen stays
// when the program ends. Frames are composed in memory from the cells that
// changed since the last frame and sent in one write, at most about 60 a
// second while output streams, and always before the program waits.
//
// Keys: Enter is CR (Ctrl+J, LF, is the character 10), Backspace is DEL or Ctrl+H, the Left arrow
// is CSI D or SS3 D, Esc alone is told apart from an escape sequence by a short timeout; any other
// escape sequence (arrows, Home, End, Page Up/Down, Insert, Delete, F1-F12, Alt+key) is one key
// without a character. Typed UTF-8 characters become their code-page-737 byte; one the code page
// lacks is a key without a character. Ctrl+C, Ctrl+Z, Ctrl+S and Ctrl+Q are the plain characters 3,
// 26, 19 and 17.
//
// The break request: the key Ctrl+\, read like any other key (the terminal
// sends no signals of its own, so a `make run` around the program is not
// stopped with it), and SIGINT, SIGTERM, SIGHUP and SIGQUIT sent to the
// process. Ctrl+\ is noticed as soon as input is read: at every frame and
// while waiting. A signal handler only sets flags and wakes a waiting poll;
// the program acts on them at fixed points.
// A terminal that is gone (hangup, a failed write) counts as a break request
// and is drawn on no more.

#include "platform/platform.h"

#include "console/cp737.h"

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

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int inFd = STDIN_FILENO;
constexpr int outFd = STDOUT_FILENO;
constexpr int windowRows = 24;

constexpr auto frameInterval = std::chrono::microseconds(16667);
constexpr auto escapeTimeout = milliseconds(50);
constexpr auto toneLength = milliseconds(247);
constexpr std::size_t toneQueueSize = 32;
/// The PC timer's input clock divided by this gives the beep's 799.7 Hz.
constexpr unsigned toneDivisor = 1492;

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
bool gone = false;  // the terminal is gone: nothing more is drawn or read
bool linuxConsoleTone = false;

const platform::Screen* screen = nullptr;

/// What the terminal shows now, as far as we know.
struct Shown {
  std::array<std::array<platform::Cell, platform::screenColumns>, platform::screenRows> cells{};
  bool valid = false;  // false: the next frame redraws everything
  bool noticeShown = false;
  bool cursorVisible = true;
  int cursorRow = 0;  // 0: not known
  int cursorColumn = 0;
  int attribute = -1;  // the SGR in effect; -1: not known
};
Shown shown;

int terminalRows = platform::screenRows;
int terminalColumns = platform::screenColumns;
bool dirty = true;
Clock::time_point lastFrame{};

std::deque<platform::Key> typedKeys;
std::string input;               // bytes read but not yet made into keys
Clock::time_point inputSince{};  // when the oldest of them arrived

struct Tone {
  Clock::time_point start, end;
  bool sounding = false;
};
std::deque<Tone> tones;

// ---- Signals ---------------------------------------------------------------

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

/// The bytes that give the terminal back; written from a signal handler too.
constexpr std::string_view restoreSequence = "\x1b[0m\x1b[?7h\x1b[?25h";

extern "C" void onFatalSignal(int number) {
  if (haveModes) tcsetattr(inFd, TCSANOW, &savedModes);
  if (!gone) {
    [[maybe_unused]] ssize_t written = write(outFd, restoreSequence.data(), restoreSequence.size());
  }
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

// ---- Output ----------------------------------------------------------------

void markGone() {
  gone = true;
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

void appendUtf8(std::string& out, char32_t character) {
  if (character < 0x80) {
    out += static_cast<char>(character);
  } else if (character < 0x800) {
    out += static_cast<char>(0xC0 | (character >> 6));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (character >> 12));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  }
}

void appendNumber(std::string& out, int value) {
  out += std::to_string(value);
}

void appendCursorMove(std::string& out, int row, int column) {
  out += "\x1b[";
  appendNumber(out, row);
  out += ';';
  appendNumber(out, column);
  out += 'H';
}

/// The SGR of a text attribute: the colour bits in the PC's order (blue,
/// green, red) turned into the terminal's (red, green, blue).
void appendAttribute(std::string& out, int attribute) {
  constexpr int ansiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  out += "\x1b[0;";
  appendNumber(out, (attribute & 8 ? 90 : 30) + ansiColour[attribute & 7]);
  out += ';';
  appendNumber(out, 40 + ansiColour[(attribute >> 4) & 7]);
  out += 'm';
}

void querySize() {
  winsize size{};
  if (ioctl(outFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    terminalRows = size.ws_row;
    terminalColumns = size.ws_col;
  }
}

bool tooSmall() {
  return terminalRows < windowRows || terminalColumns < platform::screenColumns;
}

/// Rows the terminal shows: row 25 only when it has 25 rows.
int drawnRows() {
  return terminalRows >= platform::screenRows ? platform::screenRows : windowRows;
}

bool sameRow(const std::array<platform::Cell, platform::screenColumns>& a,
             const std::array<platform::Cell, platform::screenColumns>& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].character != b[i].character || a[i].attribute != b[i].attribute) return false;
  }
  return true;
}

/// When the window has scrolled since the last frame, lets the terminal
/// scroll its rows 1-24 too, so that only the new rows are drawn.
void appendWindowScroll(std::string& out) {
  const auto& cells = screen->cells;
  auto matches = [&](int by) {
    int count = 0;
    for (int row = 0; row + by < windowRows; ++row) {
      count += sameRow(cells[static_cast<std::size_t>(row)],
                       shown.cells[static_cast<std::size_t>(row + by)]);
    }
    return count;
  };
  int best = 0;
  int bestMatches = matches(0);
  for (int by = 1; by < windowRows; ++by) {
    const int count = matches(by);
    if (count > bestMatches) {
      best = by;
      bestMatches = count;
    }
  }
  if (best == 0 || bestMatches < matches(0) + 2) return;
  out += "\x1b[1;24r\x1b[24;1H";
  out.append(static_cast<std::size_t>(best), '\n');
  out += "\x1b[r";
  shown.cursorRow = 0;
  for (int row = 0; row < windowRows; ++row) {
    if (row + best < windowRows) {
      shown.cells[static_cast<std::size_t>(row)] =
          shown.cells[static_cast<std::size_t>(row + best)];
    } else {
      // The terminal fills the new rows with spaces in the current colours.
      const int attribute = shown.attribute < 0 ? 7 : shown.attribute;
      for (platform::Cell& cell : shown.cells[static_cast<std::size_t>(row)]) {
        cell = {' ', static_cast<std::uint8_t>(attribute)};
      }
    }
  }
}

/// Draws the cells of `row` from `first` to `last` (0-based columns).
void appendRun(std::string& out, int row, int first, int last) {
  if (shown.cursorRow != row + 1 || shown.cursorColumn != first + 1) {
    appendCursorMove(out, row + 1, first + 1);
  }
  for (int column = first; column <= last; ++column) {
    const platform::Cell cell =
        screen->cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    if (cell.attribute != shown.attribute) {
      appendAttribute(out, cell.attribute);
      shown.attribute = cell.attribute;
    }
    appendUtf8(out, cp737::glyphs[cell.character]);
    shown.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = cell;
  }
  // Past the last column the cursor's place depends on the terminal.
  shown.cursorRow = last + 1 < platform::screenColumns ? row + 1 : 0;
  shown.cursorColumn = last + 2;
}

void appendNotice(std::string& out) {
  out += "\x1b[0m\x1b[H\x1b[2J\x1b[?25l";
  out += "Μεγαλώστε το παράθυρο\r\nτουλάχιστον 80 x 24";
  shown.valid = false;
  shown.noticeShown = true;
  shown.cursorVisible = false;
  shown.cursorRow = 0;
  shown.attribute = -1;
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
  std::string out;
  if (tooSmall()) {
    if (!shown.noticeShown) {
      appendNotice(out);
      sendBytes(out);
    }
    dirty = false;
    return;
  }
  if (!shown.valid) {
    out += "\x1b[0m\x1b[?7l\x1b[?25l\x1b[H\x1b[2J";
    shown.cursorVisible = false;
    shown.attribute = -1;
    shown.cursorRow = 0;
    shown.noticeShown = false;
  } else {
    appendWindowScroll(out);
  }
  const bool wasVisible = shown.cursorVisible;
  const std::size_t header = out.size();
  if (wasVisible) out += "\x1b[?25l";
  const std::size_t cellsStart = out.size();
  for (int row = 0; row < drawnRows(); ++row) {
    const auto& now = screen->cells[static_cast<std::size_t>(row)];
    auto& was = shown.cells[static_cast<std::size_t>(row)];
    auto changed = [&](int column) {
      const auto c = static_cast<std::size_t>(column);
      return !shown.valid || now[c].character != was[c].character ||
             now[c].attribute != was[c].attribute;
    };
    for (int column = 0; column < platform::screenColumns; ++column) {
      if (!changed(column)) continue;
      int last = column;
      // A gap of a few unchanged cells costs less to redraw than a cursor move.
      for (int next = column + 1; next < platform::screenColumns && next <= last + 6; ++next) {
        if (changed(next)) last = next;
      }
      appendRun(out, row, column, last);
      column = last;
    }
  }
  shown.valid = true;
  const bool cellsDrawn = out.size() > cellsStart;
  if (wasVisible && !cellsDrawn) out.resize(header);
  const bool visible = screen->cursorVisible;
  const int row = std::clamp(screen->cursorRow, 1, drawnRows());
  const int column = std::clamp(screen->cursorColumn, 1, platform::screenColumns);
  if (visible && (shown.cursorRow != row || shown.cursorColumn != column)) {
    appendCursorMove(out, row, column);
    shown.cursorRow = row;
    shown.cursorColumn = column;
  }
  if (visible && (cellsDrawn || !wasVisible)) out += "\x1b[?25h";
  if (!visible && wasVisible && !cellsDrawn) out += "\x1b[?25l";
  shown.cursorVisible = visible;
  dirty = false;
  sendBytes(out);
}

// ---- Input -----------------------------------------------------------------

using Kind = platform::Key::Kind;

platform::Key characterKey(std::uint8_t code) {
  return code == 0 ? platform::Key{Kind::noCharacter, 0} : platform::Key{Kind::character, code};
}

/// The length of the UTF-8 character whose lead byte is `lead`, or 0.
std::size_t utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

/// One parsed key: the bytes it used (0: more bytes are needed) and the key
/// (none: the bytes give no key).
struct Parsed {
  std::size_t used = 0;
  std::optional<platform::Key> key;
};

/// A control sequence from `at` (just past ESC [ or ESC O): parameters,
/// intermediates, a final byte. Left arrow only when it has no modifier.
Parsed parseSequence(std::string_view bytes, std::size_t at, bool timedOut) {
  const std::size_t start = at;
  while (at < bytes.size() && bytes[at] >= 0x20 && bytes[at] <= 0x3F) ++at;
  if (at == bytes.size()) {
    if (!timedOut && at - start < 32) return {};
    return {bytes.size(), platform::Key{Kind::noCharacter, 0}};
  }
  const char final = bytes[at];
  if (final < 0x40 || final > 0x7E) return {at, platform::Key{Kind::noCharacter, 0}};
  const std::string_view parameters = bytes.substr(start, at - start);
  if (final == 'D' && (parameters.empty() || parameters == "1")) {
    return {at + 1, platform::Key{Kind::leftArrow, 0}};
  }
  return {at + 1, platform::Key{Kind::noCharacter, 0}};
}

/// A UTF-8 character at `at`: its code-page-737 byte, if it has one.
Parsed parseUtf8(std::string_view bytes, std::size_t at, bool timedOut) {
  const std::size_t length = utf8Length(static_cast<unsigned char>(bytes[at]));
  if (length == 0) return {at + 1, platform::Key{Kind::noCharacter, 0}};
  std::size_t end = at + 1;
  char32_t character = static_cast<unsigned char>(bytes[at]) & (0x7F >> length);
  for (; end < at + length; ++end) {
    if (end == bytes.size()) {
      if (!timedOut) return {};
      return {end, platform::Key{Kind::noCharacter, 0}};
    }
    const auto next = static_cast<unsigned char>(bytes[end]);
    if ((next & 0xC0) != 0x80) return {end, platform::Key{Kind::noCharacter, 0}};
    character = (character << 6) | (next & 0x3F);
  }
  const int code = cp737::byteOf(character);
  if (code < 0) return {end, platform::Key{Kind::noCharacter, 0}};
  return {end, characterKey(static_cast<std::uint8_t>(code))};
}

Parsed parseKey(std::string_view bytes, bool timedOut) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  switch (lead) {
    case 0x0D:
      return {1, characterKey(13)};
    case 0x7F:
    case 0x08:
      return {1, characterKey(8)};
    case 0x1C:  // Ctrl+\: the break request; the key itself goes no further
      breakFlag = 1;
      return {1, std::nullopt};
    case 0x1B:
      break;
    default:
      if (lead < 0x80) return {1, characterKey(lead)};
      return parseUtf8(bytes, 0, timedOut);
  }
  // ESC: alone it is the Esc key; followed by more, one key without a
  // character (a control sequence, or Alt with a key).
  if (bytes.size() == 1) return timedOut ? Parsed{1, characterKey(27)} : Parsed{};
  std::size_t at = 1;
  if (bytes[1] == 0x1B && bytes.size() > 2 && (bytes[2] == '[' || bytes[2] == 'O')) at = 2;
  const char next = bytes[at];
  if (next == '[' || next == 'O') {
    if (at + 1 == bytes.size()) {
      if (!timedOut) return {};
      return {bytes.size(), platform::Key{Kind::noCharacter, 0}};
    }
    if (next == '[' && bytes[at + 1] == '[') {  // the Linux console's F1-F5
      if (at + 2 == bytes.size() && !timedOut) return {};
      return {std::min(bytes.size(), at + 3), platform::Key{Kind::noCharacter, 0}};
    }
    Parsed sequence = parseSequence(bytes, at + 1, timedOut);
    if (at == 2 && sequence.key) sequence.key = platform::Key{Kind::noCharacter, 0};
    return sequence;
  }
  if (static_cast<unsigned char>(next) >= 0x80) {
    Parsed character = parseUtf8(bytes, 1, timedOut);
    if (character.key) character.key = platform::Key{Kind::noCharacter, 0};
    return character;
  }
  return {2, platform::Key{Kind::noCharacter, 0}};
}

/// Makes keys of the bytes read; an incomplete sequence waits for its rest
/// until the escape timeout has passed.
void parseInput() {
  const bool timedOut = Clock::now() - inputSince >= escapeTimeout;
  while (!input.empty()) {
    const Parsed parsed = parseKey(input, timedOut);
    if (parsed.used == 0) return;
    if (parsed.key) typedKeys.push_back(*parsed.key);
    input.erase(0, parsed.used);
    inputSince = Clock::now();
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
    if (input.empty()) inputSince = Clock::now();
    input.append(buffer, static_cast<std::size_t>(count));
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
  if (!input.empty()) parseInput();
}

// ---- Tones -----------------------------------------------------------------

void soundNow(Clock::time_point end) {
  if (linuxConsoleTone) {
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
    ioctl(outFd, KDMKTONE,
          static_cast<unsigned long>((std::max<long long>(left, 1) << 16) | toneDivisor));
  } else {
    sendBytes("\a");
  }
}

/// Starts the tones whose time has come and forgets those played out.
void serviceTones() {
  const Clock::time_point now = Clock::now();
  while (!tones.empty() && tones.front().end <= now) tones.pop_front();
  for (Tone& tone : tones) {
    if (tone.start > now) break;
    if (!tone.sounding) {
      tone.sounding = true;
      soundNow(tone.end);
    }
  }
}

/// Milliseconds until the next tone starts or ends, or -1.
int msToNextTone() {
  if (tones.empty()) return -1;
  const Clock::time_point now = Clock::now();
  Clock::time_point next = tones.front().end;
  for (const Tone& tone : tones) {
    if (!tone.sounding) {
      next = std::min(next, tone.start);
      break;
    }
  }
  const auto left = std::chrono::duration_cast<milliseconds>(next - now).count();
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

/// Ticks of 65536 / 1193180 s since the monotonic clock's start, and the
/// part of the current tick passed, in 1/65536ths.
struct TickTime {
  std::uint64_t ticks;
  std::uint64_t within;
};

TickTime tickTime() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const std::uint64_t scaled = static_cast<std::uint64_t>(now.tv_sec) * 1193180u +
                               static_cast<std::uint64_t>(now.tv_nsec) * 1193180u / 1000000000u;
  return {scaled / 65536u, scaled % 65536u};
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
  for (int number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    installHandler(number, onFatalSignal, static_cast<int>(SA_RESETHAND | SA_NODEFER));
  }
  signal(SIGPIPE, SIG_IGN);
  std::atexit(stopAtExit);

  querySize();
  linuxConsoleTone = ioctl(outFd, KDMKTONE, 0UL) == 0;
  // What the terminal showed goes up into its history; the program's screen
  // takes the rows from the top.
  std::string out = "\x1b[0m";
  appendCursorMove(out, terminalRows, 1);
  out.append(static_cast<std::size_t>(terminalRows), '\n');
  out += "\x1b[H\x1b[?7l\x1b[?25l";
  sendBytes(out);
  shown = Shown{};
  shown.cursorVisible = false;
  dirty = true;
}

void stopPlatform() {
  if (!started || stopped) return;
  stopped = true;
  if (!gone && screen != nullptr) {
    if (dirty || resizeFlag || !shown.valid) drawFrame();
    std::string out(restoreSequence);
    if (!tooSmall()) {
      appendCursorMove(out, std::clamp(screen->cursorRow, 1, drawnRows()),
                       std::clamp(screen->cursorColumn, 1, platform::screenColumns));
    }
    sendBytes(out);
  } else if (!gone) {
    sendBytes(restoreSequence);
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
  if (!tones.empty()) serviceTones();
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
    int timeout = -1;
    if (!input.empty()) {
      const auto left =
          std::chrono::duration_cast<milliseconds>(inputSince + escapeTimeout - Clock::now());
      timeout = static_cast<int>(std::max<long long>(left.count() + 1, 0));
    }
    serviceFor(timeout);
    if (!input.empty()) parseInput();
  }
}

void discardTypeAhead() {
  typedKeys.clear();
  input.clear();
  if (haveModes && !gone) tcflush(inFd, TCIFLUSH);
}

std::uint32_t clockTicks() {
  return static_cast<std::uint32_t>(tickTime().ticks);
}

void waitForTickChange(std::uint32_t ticks) {
  for (;;) {
    const TickTime now = tickTime();
    if (static_cast<std::uint32_t>(now.ticks) != ticks) return;
    // The rest of this tick, in milliseconds, rounded up.
    const auto left = static_cast<int>(((65536u - now.within) * 1000u + 1193179u) / 1193180u);
    serviceFor(std::max(left, 1));
  }
}

void soundTone() {
  serviceTones();
  while (tones.size() >= toneQueueSize) {
    serviceFor(msToNextTone());
    serviceTones();
  }
  const Clock::time_point now = Clock::now();
  const Clock::time_point start = tones.empty() ? now : std::max(now, tones.back().end);
  tones.push_back(Tone{start, start + toneLength, false});
  serviceTones();
}

void finishTones() {
  serviceTones();
  while (!tones.empty()) {
    serviceFor(msToNextTone());
    serviceTones();
  }
  silence();
}

bool breakRequested() {
  if (hangupFlag) markGone();
  return breakFlag != 0;
}

void clearBreakRequest() {
  if (!gone) breakFlag = 0;
}

}  // namespace platform
