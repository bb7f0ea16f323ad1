// libFuzzer target: the line editor fed with arbitrary key sequences through
// the scripted host. Built and run by fuzz_test.sh with
// -fsanitize=fuzzer,address,undefined.
//
// The input is decoded into keys: a byte 1 .. 255 is the key of that
// character (13 is Enter and ends a line, 8 is Backspace, 27 Esc); a byte 0
// and the byte after it make one key without a character: the Left arrow,
// another key that gives no character, or a key that gives character code 0.
// An Enter ends the input. Each line is read as a prompt reads it, on the
// screen the earlier lines left, and then checked: the line never holds more
// than 255 bytes, it holds what the keys made of it, the cursor stays inside
// the screen and is hidden again, every cell keeps attribute 7, and both item
// readers stay within the line. Key by key, the standard library's subscript
// checks of the fuzz build stop any write to a cell off the screen.

#include "console/line_entry.h"
#include "console/text_console.h"
#include "platform/scripted/scripted.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Key = platform::Key;
using Kind = Key::Kind;

constexpr std::size_t lineRoom = 255;

[[noreturn]] void fault(const char* what, const std::uint8_t* data, std::size_t size) {
  std::fprintf(stderr, "line editor: %s; input of %zu bytes:", what, size);
  for (std::size_t i = 0; i < size; ++i) std::fprintf(stderr, " %02x", data[i]);
  std::fprintf(stderr, "\n");
  std::abort();
}

std::vector<Key> decodeKeys(const std::uint8_t* data, std::size_t size) {
  std::vector<Key> keys;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != 0) {
      keys.push_back({Kind::character, data[i]});
      continue;
    }
    const std::uint8_t choice = i + 1 < size ? data[++i] : 0;
    switch (choice % 3) {
      case 0:
        keys.push_back({Kind::leftArrow, 0});
        break;
      case 1:
        keys.push_back({Kind::noCharacter, 0});
        break;
      default:
        keys.push_back({Kind::character, 0});
        break;
    }
  }
  keys.push_back({Kind::character, 13});
  return keys;
}

bool isEnter(const Key& key) {
  return key.kind == Kind::character && key.code == 13;
}

/// The line the keys of one entry make, key by key as the editor's table says.
std::string expectedLine(std::vector<Key>::const_iterator key,
                         std::vector<Key>::const_iterator end) {
  std::string line;
  for (; key != end; ++key) {
    const bool removes =
        key->kind == Kind::leftArrow || (key->kind == Kind::character && key->code == 8);
    if (removes) {
      if (!line.empty()) line.pop_back();
    } else if (key->kind == Kind::character && key->code == 27) {
      line.clear();
    } else if (line.size() < lineRoom) {
      line.push_back(key->kind == Kind::character ? static_cast<char>(key->code) : '\0');
    }
  }
  return line;
}

bool cursorInsideScreen(const platform::Screen& screen) {
  return screen.cursorRow >= 1 && screen.cursorRow <= platform::screenRows &&
         screen.cursorColumn >= 1 && screen.cursorColumn <= platform::screenColumns;
}

bool everyCellNormal(const platform::Screen& screen) {
  for (int row = 1; row <= platform::screenRows; ++row)
    for (const platform::Cell& cell : screen.row(row))
      if (cell.attribute != 7) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scripted::reset();
  startConsole();
  clearScreen();
  const std::vector<Key> keys = decodeKeys(data, size);
  for (const Key& key : keys) scripted::typeKey(key);

  for (auto lineStart = keys.cbegin(); lineStart != keys.cend();) {
    const auto lineEnd = std::find_if(lineStart, keys.cend(), isEnter);
    EntryLine line = readEntryLine();
    const platform::Screen& screen = scripted::screen();
    if (line.bytes.size() > lineRoom) fault("the line holds more than 255 bytes", data, size);
    if (line.bytes != expectedLine(lineStart, lineEnd)) {
      fault("the line is not what the keys made", data, size);
    }
    if (!cursorInsideScreen(screen)) fault("the cursor left the screen", data, size);
    if (cursorShown()) fault("the cursor stays shown after Enter", data, size);
    endLine();
    if (!cursorInsideScreen(screen))
      fault("the cursor left the screen at the line end", data, size);

    EntryLine asText = line;
    nextTextItem(asText);
    EntryLine asNumber = line;
    nextNumberItem(asNumber);
    if (asText.readPosition > line.bytes.size() || asNumber.readPosition > line.bytes.size()) {
      fault("an item reader went past the line", data, size);
    }
    lineStart = lineEnd + 1;
  }
  if (scripted::keysLeft() != 0) fault("keys were left over", data, size);
  if (!everyCellNormal(scripted::screen())) fault("a cell lost attribute 7", data, size);
  return 0;
}
