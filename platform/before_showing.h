// What the console asks each host to do just before a frame the host shows on
// its own (attachScreen, platform.h): kept here once for the three hosts,
// which call run() in screenChanged, just before that frame.
#pragma once

namespace before_showing {

/// Keeps the console's request; nullptr: nothing to do.
void keep(void (*request)());

/// Does what the console asked, if anything. It may unwind with the
/// program's own failure.
void run();

}  // namespace before_showing
