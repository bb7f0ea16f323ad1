// The host in a web page, built with emscripten: the C++ half. The page's
// half, platform/browser.js, draws the cells, gathers the keys, plays the
// tones and keeps the current folder in the browser's storage; the two meet
// through the few calls below.
//
// A wait (a key, a clock tick, a full tone queue) suspends the program with
// Asyncify and gives the page its turn, so the program's code stays the
// plain calls it is on the terminal. While output streams the program hands
// the page a turn once per frame interval (about 60 a second), so the page
// draws, takes keys and clicks, and the Stop button works during a listing.
//
// The break request: Ctrl+\ (and Ctrl+Break) typed in the page, or the page's
// Stop button; the page keeps the flag.

#include "platform/platform.h"

#include "platform/cp737.h"

#include <emscripten.h>
#include <emscripten/em_js.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>

namespace {

// ---- Calls into the page ---------------------------------------------------

/// `progress`: the radix, fraction and fractions of the last progress note,
/// which the page reads when it draws.
EM_JS(void, pageStart, (const char32_t* glyphs, const int* progress),
      { Module.host.start(Module, glyphs, progress); });
EM_ASYNC_JS(void, pageStop, (), { await Module.host.stop(); });
EM_JS(void, pageAttach,
      (const void* rows, const void* windowStart, const void* row, const void* column,
       const void* visible),
      { Module.host.attach(rows, windowStart, row, column, visible); });
/// The screen has changed; 1 when the page's turn is due.
EM_JS(int, pageChanged, (), { return Module.host.changed(); });
EM_ASYNC_JS(void, pageTurn, (), { await Module.host.turn(); });
EM_JS(void, pageShowNow, (), { Module.host.showNow(); });
/// The first key typed ahead, taken: a character code 0 .. 255, 256 for the
/// Left arrow, 257 for a key without a character; -1 when none is waiting.
EM_JS(int, pageTakeKey, (), { return Module.host.takeKey(); });
/// Waits until a key is typed or the break is asked for.
EM_ASYNC_JS(void, pageAwaitKey, (), { await Module.host.awaitKey(); });
EM_JS(void, pageDiscardKeys, (), { Module.host.discardKeys(); });
EM_JS(int, pageBreak, (), { return Module.host.breakRequested() ? 1 : 0; });
EM_JS(void, pageTone, (double delayMs, double lengthMs), { Module.host.tone(delayMs, lengthMs); });
EM_JS(void, pageSilence, (), { Module.host.silence(); });

// ---- Host state ------------------------------------------------------------

constexpr double toneMs = 247;
constexpr std::size_t toneQueueSize = 32;
/// Clock ticks a millisecond: 1 193 180 / 65 536 000.
constexpr double ticksPerMs = 1193180.0 / 65536000.0;

bool started = false;
bool stopped = false;
const platform::Screen* screen = nullptr;
int progress[3] = {0, 0, 0};
void (*beforeShowing)() = nullptr;

/// What the console asked to be done before anything can be seen: before
/// the page gets its turn, which is when it draws.
void beforeAnythingShows() {
  if (beforeShowing != nullptr) beforeShowing();
}

/// The end times (ms on the page's clock) of the tones queued and not yet
/// played out.
std::deque<double> toneEnds;

void dropPlayedTones() {
  const double now = emscripten_get_now();
  while (!toneEnds.empty() && toneEnds.front() <= now) toneEnds.pop_front();
}

/// Sleeps until `when` on the page's clock, at least one millisecond.
void sleepUntil(double when) {
  const double left = when - emscripten_get_now();
  emscripten_sleep(static_cast<unsigned>(std::max(1.0, std::ceil(left))));
}

}  // namespace

namespace platform {

void startPlatform() {
  if (started) return;
  started = true;
  pageStart(cp737::glyphs.data(), progress);
}

void stopPlatform() {
  if (!started || stopped) return;
  stopped = true;
  pageShowNow();
  pageSilence();
  pageStop();
}

void attachScreen(const Screen& attached, void (*handOver)()) {
  screen = &attached;
  beforeShowing = handOver;
  pageAttach(&attached.storedRows, &attached.windowStart, &attached.cursorRow,
             &attached.cursorColumn, &attached.cursorVisible);
}

void screenChanged() {
  if (!started) return;
  if (pageChanged()) {
    beforeAnythingShows();
    pageTurn();
  }
}

void showScreenNow() {
  beforeAnythingShows();
  if (started) pageShowNow();
}

std::optional<Key> waitForKey() {
  for (;;) {
    const int key = pageTakeKey();
    if (key == 256) return Key{Key::Kind::leftArrow, 0};
    if (key == 257 || key == 0) return Key{Key::Kind::noCharacter, 0};
    if (key > 0) return Key{Key::Kind::character, static_cast<std::uint8_t>(key)};
    if (!started || pageBreak()) {
      beforeAnythingShows();
      return std::nullopt;
    }
    beforeAnythingShows();
    pageShowNow();
    pageAwaitKey();
  }
}

void discardTypeAhead() {
  pageDiscardKeys();
}

std::uint32_t clockTicks() {
  return static_cast<std::uint32_t>(
      static_cast<std::uint64_t>(std::floor(emscripten_get_now() * ticksPerMs)));
}

void waitForTickChange(std::uint32_t ticks) {
  beforeAnythingShows();
  for (;;) {
    const double now = emscripten_get_now();
    const auto tick = static_cast<std::uint64_t>(std::floor(now * ticksPerMs));
    if (static_cast<std::uint32_t>(tick) != ticks) return;
    sleepUntil(static_cast<double>(tick + 1) / ticksPerMs);
  }
}

void soundTone() {
  beforeAnythingShows();
  dropPlayedTones();
  while (toneEnds.size() >= toneQueueSize) {
    sleepUntil(toneEnds.front());
    dropPlayedTones();
  }
  const double now = emscripten_get_now();
  const double start = toneEnds.empty() ? now : std::max(now, toneEnds.back());
  toneEnds.push_back(start + toneMs);
  pageTone(start - now, toneMs);
}

void finishTones() {
  beforeAnythingShows();
  dropPlayedTones();
  while (!toneEnds.empty()) {
    sleepUntil(toneEnds.back());
    dropPlayedTones();
  }
  pageSilence();
}

bool breakRequested() {
  if (pageBreak() == 0) return false;
  beforeAnythingShows();
  return true;
}

void noteProgress(int radix, int fraction, int fractions) {
  progress[0] = radix;
  progress[1] = fraction;
  progress[2] = fractions;
}

}  // namespace platform
