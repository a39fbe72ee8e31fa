/*
 * Turns times and integers into host strings, ignoring the styles and locale names given to the
 * constructors. Times are seconds since 1970, written in UTC: 0 gives 1970-01-01T00:00:00Z.
 */
#include <ctime>

#include "OVRAFormatters.h"

namespace {

bool Utc(std::time_t time, std::tm& tm) {
#if defined(_WIN32)
  return gmtime_s(&tm, &time) == 0;
#else
  return gmtime_r(&time, &tm) != nullptr;
#endif
}

}  // namespace

OVRADateTimeFormatter::OVRADateTimeFormatter(DateTimeStyle, DateTimeStyle, const OVRAString&, const OVRAString&) {}

OVRAString OVRADateTimeFormatter::FormatDateTimeToString(int64_t time) const {
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm tm{};
  char text[64];
  // A time whose year does not fit in tm gives an empty string.
  if (!Utc(t, tm) || std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm) == 0)
    return OVRAString();
  return OVRAString(text, nullptr);
}

OVRANumFormatter::OVRANumFormatter(const OVRAString&) {}

OVRAString OVRANumFormatter::FormatInt(int64_t value) const {
  return OVRAString(std::to_string(value).c_str(), nullptr);
}
