// The host in a web page, built with emscripten: the C++ half. The page's
// half, platform/page/host.js and the modules beside it, draws the
// cells, gathers the keys and plays the tones; the two meet through the few
// calls below. The program's files go to the page's store through
// page_files.cpp.
//
// A wait (a key, a clock tick, a full tone queue) suspends the program with
// Asyncify and gives the page its turn, so the program's code stays the
// plain calls it is on the terminal. While output streams the program hands
// the page a turn once per frame interval (about 60 a second), so the page
// draws, takes keys and clicks, and the Stop button works during a listing;
// the page's store takes the file buffers filled, and the program waits
// there while the store's worker has too many of them still to write.
//
// The break request: Ctrl+\ (and Ctrl+Break) typed in the page, or the page's
// Stop button; the page keeps the flag.

#include "platform/before_showing.h"
#include "platform/platform.h"

#include "platform/cp737.h"
#include "platform/page/page_layout.h"
#include "platform/tick_clock.h"
#include "platform/tone_queue.h"

#include <emscripten.h>
#include <emscripten/em_js.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

namespace {

// ---- Calls into the page ---------------------------------------------------

/// `progress`: the progress record of page_layout.h, which the page reads
/// when it draws.
EM_JS(void, pageStart, (const char32_t* glyphs, double pitchHz, const int* progress),
      { Module.host.start(Module, glyphs, pitchHz, progress); });
EM_ASYNC_JS(void, pageStop, (), { await Module.host.stop(); });
EM_JS(void, pageAttach,
      (const void* rows, const void* windowStart, const void* row, const void* column,
       const void* visible),
      { Module.host.attach(rows, windowStart, row, column, visible); });
/// The screen has changed; 1 when the page's turn is due.
EM_JS(int, pageChanged, (), { return Module.host.changed() ? 1 : 0; });
EM_ASYNC_JS(void, pageTurn, (), { await Module.host.turn(); });
EM_JS(void, pageShowNow, (), { Module.host.showNow(); });
/// The first key typed ahead, taken: a character code 0 .. 255, or one of the
/// keys of page_layout.h; -1 when none is waiting.
EM_JS(int, pageTakeKey, (), { return Module.host.takeKey(); });
/// Waits until a key is typed or the break is asked for.
EM_ASYNC_JS(void, pageAwaitKey, (), { await Module.host.awaitKey(); });
EM_JS(void, pageDiscardKeys, (), { Module.host.discardKeys(); });
EM_JS(int, pageBreak, (), { return Module.host.breakRequested() ? 1 : 0; });
EM_JS(void, pageTone, (double delayMs, double lengthMs), { Module.host.tone(delayMs, lengthMs); });
EM_JS(void, pageSilence, (), { Module.host.silence(); });

// ---- Host state ------------------------------------------------------------

bool started = false;
bool stopped = false;
const platform::Screen* screen = nullptr;
int progress[page_layout::progressSlots] = {};

/// The screen's changes the page has not been told of: a listing changes
/// the screen hundreds of times a frame, so the page hears of every
/// changesTold-th change, and of the last ones before the program lets it
/// run (a turn, a wait, a sleep), which is when it draws.
constexpr int changesTold = 16;
int changesUntold = 0;

/// Tells the page of the changes not yet told; true when its turn is due.
bool tellChanges() {
  if (changesUntold == 0) return false;
  changesUntold = 0;
  return pageChanged() != 0;
}

/// What the console asked to be done before anything can be seen: before
/// the page gets its turn, which is when it draws.
/// The tones on the page's clock.
tone_queue::Queue tones;

/// The page's clock.
std::chrono::nanoseconds now() {
  return std::chrono::nanoseconds(static_cast<std::int64_t>(emscripten_get_now() * 1e6));
}

tone_queue::Time toneTime() {
  return std::chrono::duration_cast<tone_queue::Time>(now());
}

double milliseconds(std::chrono::nanoseconds time) {
  return std::chrono::duration<double, std::milli>(time).count();
}

/// Sleeps for `time`, at least one millisecond.
void sleepFor(std::chrono::nanoseconds time) {
  tellChanges();
  emscripten_sleep(static_cast<unsigned>(std::max(1.0, std::ceil(milliseconds(time)))));
}

}  // namespace

namespace platform {

void startPlatform() {
  if (started) return;
  started = true;
  pageStart(cp737::glyphs.data(), tone_queue::pitchHz, progress);
}

void stopPlatform() {
  if (!started || stopped) return;
  stopped = true;
  tellChanges();
  pageShowNow();
  pageSilence();
  pageStop();
}

void attachScreen(const Screen& attached, void (*handOver)()) {
  screen = &attached;
  before_showing::keep(handOver);
  pageAttach(&attached.storedRows, &attached.windowStart, &attached.cursorRow,
             &attached.cursorColumn, &attached.cursorVisible);
}

void screenChanged() {
  if (!started) return;
  if (++changesUntold < changesTold) return;
  if (tellChanges()) {
    before_showing::run();
    pageTurn();
  }
}

void showScreenNow() {
  if (!started) return;
  tellChanges();
  pageShowNow();
}

std::optional<Key> waitForKey() {
  for (;;) {
    const int key = pageTakeKey();
    if (key == page_layout::leftArrowKey) return Key{Key::Kind::leftArrow, 0};
    if (key == page_layout::noCharacterKey || key == 0) return Key{Key::Kind::noCharacter, 0};
    if (key > 0) return Key{Key::Kind::character, static_cast<std::uint8_t>(key)};
    if (!started || pageBreak()) {
      return std::nullopt;
    }
    tellChanges();
    pageShowNow();
    pageAwaitKey();
  }
}

void discardTypeAhead() {
  pageDiscardKeys();
}

std::uint32_t clockTicks() {
  return static_cast<std::uint32_t>(tick_clock::tickTime(now()).ticks);
}

void waitForTickChange(std::uint32_t ticks) {
  for (;;) {
    const tick_clock::TickTime time = tick_clock::tickTime(now());
    if (static_cast<std::uint32_t>(time.ticks) != ticks) return;
    sleepFor(tick_clock::untilNextTick(time));
  }
}

void soundTone() {
  tone_queue::dropPlayed(tones, toneTime());
  while (tone_queue::full(tones)) {
    sleepFor(tones.tones.front().end - toneTime());
    tone_queue::dropPlayed(tones, toneTime());
  }
  const tone_queue::Time at = toneTime();
  const tone_queue::Tone tone = tone_queue::add(tones, at);
  pageTone(milliseconds(tone.start - at), milliseconds(tone_queue::toneLength));
}

void finishTones() {
  tone_queue::dropPlayed(tones, toneTime());
  while (!tones.tones.empty()) {
    sleepFor(tones.tones.back().end - toneTime());
    tone_queue::dropPlayed(tones, toneTime());
  }
  pageSilence();
}

bool breakRequested() {
  return pageBreak() != 0;
}

void noteProgress(int radix, int fraction, int fractions) {
  progress[page_layout::progressRadix] = radix;
  progress[page_layout::progressFraction] = fraction;
  progress[page_layout::progressFractions] = fractions;
  progress[page_layout::progressNotes] += 1;
}

void noteEntry(Entry entry) {
  progress[page_layout::progressEntry] = static_cast<int>(entry);
}

}  // namespace platform
