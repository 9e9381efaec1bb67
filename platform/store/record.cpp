#include "platform/store/record.h"

#include <charconv>

namespace record {

double jsonFloat(float f) {
  if (!std::isfinite(f)) return static_cast<double>(f);
  // to_chars and from_chars ignore the locale, so 0.9f always reads back as 0.9.
  char buf[64];
  auto written = std::to_chars(buf, buf + sizeof buf, f);
  double d = static_cast<double>(f);
  std::from_chars(buf, written.ptr, d);
  return d;
}

}  // namespace record
