// The scripted host: keys come from a script, time from a virtual clock that
// moves only when the program waits, and tones are only recorded.

#include "platform/scripted.h"

#include <deque>
#include <optional>
#include <stdexcept>

namespace {

/// One entry of the key script: a key, or a break request (empty).
using ScriptEntry = std::optional<platform::Key>;

/// A beep lasts 4.5 clock ticks; the tone queue is kept in half ticks.
constexpr std::uint64_t toneHalfTicks = 9;
constexpr std::size_t toneQueueSize = 32;

std::deque<ScriptEntry> script;
std::uint32_t ticks = 0;
bool breakFlag = false;
std::optional<std::uint64_t> updatesBeforeBreak;
std::vector<std::uint32_t> tones;
std::deque<std::uint64_t> toneEnds;  // half ticks, of the tones not yet played out
std::vector<bool> cursorAtKeys;
std::vector<scripted::ProgressNote> notes;
const platform::Screen* attached = nullptr;
void (*beforeShowing)() = nullptr;

/// What the console asked to be done before anything can be seen.
void beforeAnythingShows() {
  if (beforeShowing != nullptr) beforeShowing();
}

/// A break request at the head of the script is reached once every key
/// before it has been taken.
void reachBreaks() {
  while (!script.empty() && !script.front()) {
    script.pop_front();
    breakFlag = true;
  }
}

void dropPlayedTones() {
  while (!toneEnds.empty() && toneEnds.front() <= std::uint64_t{ticks} * 2) toneEnds.pop_front();
}

}  // namespace

namespace platform {

void startPlatform() {}
void stopPlatform() {}

void attachScreen(const Screen& screen, void (*handOver)()) {
  attached = &screen;
  beforeShowing = handOver;
}

// Every change of the screen counts as seen at once.
void screenChanged() {
  beforeAnythingShows();
  if (updatesBeforeBreak && --*updatesBeforeBreak == 0) {
    updatesBeforeBreak.reset();
    breakFlag = true;
  }
}

void showScreenNow() {
  beforeAnythingShows();
}

std::optional<Key> waitForKey() {
  beforeAnythingShows();
  reachBreaks();
  if (breakFlag) return std::nullopt;
  if (script.empty()) throw std::runtime_error("key script exhausted");
  Key key = *script.front();
  script.pop_front();
  cursorAtKeys.push_back(attached != nullptr && attached->cursorVisible);
  return key;
}

void discardTypeAhead() {
  while (!script.empty() && script.front()) script.pop_front();
}

std::uint32_t clockTicks() {
  return ticks;
}

void waitForTickChange(std::uint32_t from) {
  beforeAnythingShows();
  if (ticks == from) ++ticks;
}

void soundTone() {
  beforeAnythingShows();
  tones.push_back(ticks);
  dropPlayedTones();
  while (toneEnds.size() >= toneQueueSize) {
    ++ticks;
    dropPlayedTones();
  }
  std::uint64_t start = toneEnds.empty() ? std::uint64_t{ticks} * 2 : toneEnds.back();
  toneEnds.push_back(start + toneHalfTicks);
}

void finishTones() {
  beforeAnythingShows();
  dropPlayedTones();
  while (!toneEnds.empty()) {
    ++ticks;
    dropPlayedTones();
  }
}

bool breakRequested() {
  reachBreaks();
  if (breakFlag) beforeAnythingShows();
  return breakFlag;
}

void noteProgress(int radix, int fraction, int fractions) {
  notes.push_back({radix, fraction, fractions});
}

}  // namespace platform

namespace scripted {

void clearBreakRequest() {
  breakFlag = false;
}

void reset() {
  script.clear();
  ticks = 0;
  breakFlag = false;
  updatesBeforeBreak.reset();
  tones.clear();
  toneEnds.clear();
  cursorAtKeys.clear();
  notes.clear();
}

void typeKeys(std::string_view bytes) {
  for (char byte : bytes) {
    script.push_back(
        platform::Key{platform::Key::Kind::character, static_cast<std::uint8_t>(byte)});
  }
}

void typeKey(platform::Key key) {
  script.push_back(key);
}

void typeBreak() {
  script.push_back(std::nullopt);
}

void breakAfterScreenUpdates(std::uint64_t updates) {
  if (updates == 0) {
    breakFlag = true;
    updatesBeforeBreak.reset();
  } else {
    updatesBeforeBreak = updates;
  }
}

std::size_t keysLeft() {
  std::size_t count = 0;
  for (const ScriptEntry& entry : script) count += entry ? 1 : 0;
  return count;
}

std::uint32_t ticksElapsed() {
  return ticks;
}

std::vector<std::uint32_t> tonesSounded() {
  return tones;
}

std::vector<bool> cursorShownAtKeys() {
  return cursorAtKeys;
}

std::vector<ProgressNote> progressNotes() {
  return notes;
}

std::string rowBytes(int row) {
  std::string text;
  for (const platform::Cell& cell : screen().row(row)) text += static_cast<char>(cell.character);
  return text;
}

std::string rowWith(int column, std::string_view text) {
  std::string expected(platform::screenColumns, ' ');
  expected.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  return expected;
}

const platform::Screen& screen() {
  static const platform::Screen blank{};
  return attached ? *attached : blank;
}

}  // namespace scripted
