// The page's room check: the fewest bytes B's results files take, which the
// page compares with what the browser leaves it (platform/page/room.js).

#include "expansion/least_bytes.h"
#include "expansion/period_finder.h"
#include "platform/page/page_layout.h"

#include <emscripten.h>

static_assert(page_layout::lowestRadix == lowestRadix);
static_assert(page_layout::highestRadix == highestRadix);
static_assert(page_layout::lowestDenominator == lowestDenominator);
static_assert(page_layout::highestDenominator == highestDenominator);

/// The fewest bytes of B's results files; 0 when B is out of range.
extern "C" EMSCRIPTEN_KEEPALIVE double klasmataLeastBytes(int denominator) {
  if (!validDenominator(denominator)) return 0;
  return static_cast<double>(leastResultsBytes(Denominator(denominator)));
}
