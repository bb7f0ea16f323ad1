// The fewest bytes B's results files can take: one byte for each digit of
// each fraction's period, in each radix (the files' lines hold more). The
// page compares it with the room the browser leaves before a run's files
// fill it.
#pragma once

#include "expansion/period_finder.h"

#include <cstdint>

/// The sum, over every radix and every n/B, of the period's length (0 for a
/// terminating fraction); requires a valid denominator (run-time error 5
/// otherwise).
std::int64_t leastResultsBytes(Denominator denominator);
