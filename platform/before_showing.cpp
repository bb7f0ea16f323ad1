#include "platform/before_showing.h"

namespace before_showing {
namespace {
void (*kept)() = nullptr;
}  // namespace

void keep(void (*request)()) {
  kept = request;
}

void run() {
  if (kept != nullptr) kept();
}

}  // namespace before_showing
