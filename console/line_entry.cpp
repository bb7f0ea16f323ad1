#include "console/line_entry.h"

#include "console/run_errors.h"
#include "console/text_console.h"
#include "platform/platform.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr std::size_t lineRoom = 255;
constexpr int mantissaDigitLimit = 18;
constexpr int exponentDigitsLimit = 324;
constexpr int effectiveExponentLimit = 306;

/// Cursor one cell back, a space there, cursor back again.
constexpr char eraseOneCellCodes[] = {static_cast<char>(control_code::cursorLeft), ' ',
                                      static_cast<char>(control_code::cursorLeft), '\0'};
constexpr std::string_view eraseOneCell = eraseOneCellCodes;

bool isBlank(char byte) {
  return byte == ' ' || byte == '\t' || byte == '\n';
}

bool isDigit(char byte) {
  return byte >= '0' && byte <= '9';
}

char upper(char byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte;
}

void skipBlanks(EntryLine& line) {
  while (line.readPosition < line.bytes.size() && isBlank(line.bytes[line.readPosition])) {
    ++line.readPosition;
  }
}

/// Blanks after an item, and one comma if it follows.
void passSeparator(EntryLine& line) {
  skipBlanks(line);
  if (line.readPosition < line.bytes.size() && line.bytes[line.readPosition] == ',') {
    ++line.readPosition;
  }
}

/// Ten to the power `exponent` (0 .. 306) in the working precision.
Working powerOfTen(int exponent) {
  Working power = 1;
  Working base = 10;
  for (unsigned rest = static_cast<unsigned>(exponent); rest != 0; rest >>= 1) {
    if (rest & 1u) power *= base;
    base *= base;
  }
  return power;
}

/// The digit's value in `radix`, or -1.
int digitValue(char byte, int radix) {
  int value = isDigit(byte)                                ? byte - '0'
              : (upper(byte) >= 'A' && upper(byte) <= 'F') ? upper(byte) - 'A' + 10
                                                           : -1;
  return value < radix ? value : -1;
}

/// &H, &O, &Q, &B and & followed by an octal digit: a 16-bit pattern read as
/// a signed integer.
ScannedNumber scanRadixForm(std::string_view text) {
  std::size_t at = 1;
  int radix = 8;
  if (at < text.size()) {
    switch (upper(text[at])) {
      case 'H':
        radix = 16;
        ++at;
        break;
      case 'O':
      case 'Q':
        ++at;
        break;
      case 'B':
        radix = 2;
        ++at;
        break;
      default:
        break;
    }
  }
  std::uint32_t value = 0;
  bool tooLarge = false;
  const std::size_t firstDigit = at;
  for (int digit; at < text.size() && (digit = digitValue(text[at], radix)) >= 0; ++at) {
    value = value * static_cast<std::uint32_t>(radix) + static_cast<std::uint32_t>(digit);
    if (value > 0xFFFF) {
      tooLarge = true;
      value = 0xFFFF;
    }
  }
  if (at == firstDigit) return {0, 0};
  if (tooLarge) return {0, at};
  return {static_cast<Working>(value >= 0x8000 ? static_cast<int>(value) - 0x10000
                                               : static_cast<int>(value)),
          at};
}

/// The nearest integer, ties to even; none outside 16 bits (unlike
/// roundToInteger, no fault is recorded: the entry is refused).
std::optional<Integer> nearestIntegerOrNone(Working value) {
  const Working lower = std::floor(value);
  const Working above = value - lower;
  Working rounded = lower;
  if (above > 0.5L || (above == 0.5L && std::fmod(lower, 2.0L) != 0)) rounded = lower + 1;
  if (!(rounded >= -32768 && rounded <= 32767)) return std::nullopt;
  return static_cast<Integer>(rounded);
}

/// Restores the cursor's visibility when the editor is left, however it is left.
struct CursorShown {
  bool before = cursorShown();
  CursorShown() { showCursor(true); }
  ~CursorShown() {
    showCursor(before);
    platform::screenChanged();
  }
  CursorShown(const CursorShown&) = delete;
  CursorShown& operator=(const CursorShown&) = delete;
};

void removeLast(EntryLine& line) {
  if (line.bytes.empty()) return;
  line.bytes.pop_back();
  showCharacters(eraseOneCell);
}

/// The next key; the break request is acted on before each one.
platform::Key nextKey() {
  for (;;) {
    checkBreakRequest();
    handed_over::showScreenNow();
    if (std::optional<platform::Key> key = handed_over::waitForKey()) return *key;
  }
}

/// The host told what the program waits for while an entry is open, and
/// that it waits for nothing once the entry is read (or the run stops).
class EntryNoted {
 public:
  explicit EntryNoted(platform::Entry entry) { platform::noteEntry(entry); }
  ~EntryNoted() { platform::noteEntry(platform::Entry::none); }
  EntryNoted(const EntryNoted&) = delete;
  EntryNoted& operator=(const EntryNoted&) = delete;
};

}  // namespace

Text promptLine(std::string_view prompt, bool queryMark) {
  EntryNoted noted(platform::Entry::line);
  showCharacters(prompt);
  if (queryMark) showCharacters("? ");
  EntryLine line = readEntryLine();
  endLine();
  return nextTextItem(line);
}

std::optional<Integer> promptInteger(std::string_view prompt, bool queryMark) {
  EntryNoted noted(platform::Entry::number);
  showCharacters(prompt);
  if (queryMark) showCharacters("? ");
  EntryLine line = readEntryLine();
  endLine();
  return nearestIntegerOrNone(nextNumberItem(line));
}

EntryLine readEntryLine() {
  EntryLine line;
  CursorShown shown;
  platform::screenChanged();
  for (;;) {
    const platform::Key key = nextKey();
    if (key.kind == platform::Key::Kind::leftArrow) {
      removeLast(line);
      continue;
    }
    if (key.kind == platform::Key::Kind::noCharacter || key.code == 0) {
      if (line.bytes.size() < lineRoom) {
        line.bytes.push_back('\0');
        showCharacters(std::string_view("\0", 1));
      }
      continue;
    }
    switch (key.code) {
      case control_code::carriageReturn:
        return line;
      case control_code::backspace:
        removeLast(line);
        break;
      case control_code::escape:
        while (!line.bytes.empty()) removeLast(line);
        break;
      default:
        if (line.bytes.size() < lineRoom) {
          const char character = static_cast<char>(key.code);
          line.bytes.push_back(character);
          showCharacters(std::string_view(&character, 1));
        }
        break;
    }
  }
}

Text nextTextItem(EntryLine& line) {
  skipBlanks(line);
  const std::string_view rest = std::string_view(line.bytes).substr(line.readPosition);
  Text item;
  if (!rest.empty() && rest.front() == '"') {
    const std::size_t closing = rest.find('"', 1);
    item = Text(
        rest.substr(1, closing == std::string_view::npos ? std::string_view::npos : closing - 1));
    line.readPosition += closing == std::string_view::npos ? rest.size() : closing + 1;
  } else {
    item = Text(rest.substr(0, rest.find(',')));
    line.readPosition += item.size();
  }
  passSeparator(line);
  return item;
}

Working nextNumberItem(EntryLine& line) {
  skipBlanks(line);
  const ScannedNumber number = scanNumber(std::string_view(line.bytes).substr(line.readPosition));
  line.readPosition += number.used;
  passSeparator(line);
  return number.value;
}

ScannedNumber scanNumber(std::string_view text) {
  if (text.empty()) return {};
  if (text.front() == '&') return scanRadixForm(text);

  std::size_t at = 0;
  const bool negative = text.front() == '-';
  if (text.front() == '+' || text.front() == '-') at = 1;

  std::uint64_t mantissa = 0;
  int digits = 0;
  int fractionDigits = 0;
  bool point = false;
  for (; at < text.size(); ++at) {
    if (isDigit(text[at])) {
      if (digits < mantissaDigitLimit)
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[at] - '0');
      ++digits;
      if (point) ++fractionDigits;
    } else if (text[at] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return {0, 0};
  bool inRange = digits <= mantissaDigitLimit;

  int exponent = 0;
  if (at < text.size() && (upper(text[at]) == 'E' || upper(text[at]) == 'D')) {
    ++at;
    bool exponentNegative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
      exponentNegative = text[at++] == '-';
    if (at < text.size() && isDigit(text[at])) {
      for (; at < text.size() && isDigit(text[at]); ++at) {
        if (exponent <= exponentDigitsLimit) exponent = exponent * 10 + (text[at] - '0');
      }
      if (exponent > exponentDigitsLimit) inRange = false;
      if (exponentNegative) exponent = -exponent;
    } else {
      inRange = false;
    }
  }
  const int effective = exponent - fractionDigits;
  if (effective < -effectiveExponentLimit || effective > effectiveExponentLimit) inRange = false;
  if (!inRange) return {0, at};

  Working value = static_cast<Working>(mantissa);
  if (effective >= 0) {
    value *= powerOfTen(effective);
  } else {
    value /= powerOfTen(-effective);
  }
  return {negative ? -value : value, at};
}
