// For tests: the run-time error an action raises.
#pragma once

#include "console/run_errors.h"

#include <optional>
#include <utility>

namespace support {

/// The number of the run-time error that `action` raises, or nothing.
template <typename Action>
std::optional<int> runTimeErrorOf(Action&& action) {
  try {
    std::forward<Action>(action)();
  } catch (const RunTimeError& error) {
    return error.number;
  }
  return std::nullopt;
}

}  // namespace support
