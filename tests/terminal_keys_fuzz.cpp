// libFuzzer target: the terminal's key parser on arbitrary bytes. Built and
// run by fuzz_test.sh with -fsanitize=fuzzer,address,undefined.
//
// The input's first byte gives the number of reads (1 .. 16), the next ones
// where each read ends (a step of 0 .. 15 bytes from the last end); the rest
// are the bytes the terminal sends. The reads arrive 1 ms apart, well within
// the escape timeout, and the keys are taken after each, as the host takes
// them; once the timeout has passed the keys left are taken too. However the
// bytes are split into reads, they give the same keys as in one read, no
// byte is left waiting, and no byte gives more than one key.

#include "platform/terminal/terminal_keys.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using terminal_keys::Clock;

[[noreturn]] void fault(const char* what, const std::uint8_t* data, std::size_t size) {
  std::fprintf(stderr, "terminal keys: %s; input of %zu bytes:", what, size);
  for (std::size_t i = 0; i < size; ++i) std::fprintf(stderr, " %02x", data[i]);
  std::fprintf(stderr, "\n");
  std::abort();
}

/// A key as one comparable number: the break key, or its kind and code.
int keyNumber(const terminal_keys::TerminalKey& key) {
  if (key.breakKey) return -1;
  return static_cast<int>(key.key.kind) * 256 + key.key.code;
}

/// The keys of `bytes` read in pieces ending at `ends` (the last at the
/// end), a millisecond apart, then after the timeout.
std::vector<int> keysOf(std::string_view bytes, const std::vector<std::size_t>& ends,
                        const std::uint8_t* data, std::size_t size) {
  terminal_keys::PendingBytes pending;
  std::vector<int> keys;
  Clock::time_point now{};
  auto take = [&] {
    for (const terminal_keys::TerminalKey& key : terminal_keys::takeKeys(pending, now))
      keys.push_back(keyNumber(key));
  };
  std::size_t start = 0;
  for (std::size_t end : ends) {
    terminal_keys::addBytes(pending, bytes.substr(start, end - start), now);
    take();
    start = end;
    now += std::chrono::milliseconds(1);
  }
  const int left = terminal_keys::msUntilTimeout(pending, now);
  if (pending.bytes.empty() != (left < 0))
    fault("the time left disagrees with the bytes", data, size);
  now += terminal_keys::escapeTimeout;
  take();
  if (!pending.bytes.empty()) fault("bytes left waiting after the timeout", data, size);
  if (terminal_keys::msUntilTimeout(pending, now) != -1)
    fault("a timeout with no bytes", data, size);
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t reads = data[0] % 16 + 1;
  const std::size_t header = std::min(size, reads);
  const std::string_view bytes(reinterpret_cast<const char*>(data + header), size - header);
  std::vector<std::size_t> ends;
  std::size_t end = 0;
  for (std::size_t i = 1; i < header; ++i) {
    end = std::min(bytes.size(), end + data[i] % 16);
    ends.push_back(end);
  }
  ends.push_back(bytes.size());
  const std::vector<int> whole = keysOf(bytes, {bytes.size()}, data, size);
  if (whole.size() > bytes.size()) fault("more keys than bytes", data, size);
  if (keysOf(bytes, ends, data, size) != whole)
    fault("the keys depend on how the bytes were split into reads", data, size);
  return 0;
}
