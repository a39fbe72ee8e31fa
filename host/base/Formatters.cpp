#include <ctime>

#include "OVRAFormatters.h"

OVRADateTimeFormatter::OVRADateTimeFormatter(DateTimeStyle, DateTimeStyle, const OVRAString&, const OVRAString&) {}

OVRAString OVRADateTimeFormatter::FormatDateTimeToString(int64_t time) const {
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm tm{};
  char text[64];
  if (!gmtime_r(&t, &tm) || std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm) == 0)
    return OVRAString();
  return OVRAString(text, nullptr);
}

OVRANumFormatter::OVRANumFormatter(const OVRAString&) {}

OVRAString OVRANumFormatter::FormatInt(int64_t value) const {
  return OVRAString(std::to_string(value).c_str(), nullptr);
}
