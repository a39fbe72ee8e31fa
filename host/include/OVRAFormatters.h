// Date and number formatting of the host.
#pragma once
#include <cstdint>

#include "OVRAHostExport.h"
#include "OVRAString.h"

class OVRAHOST_API OVRADateTimeFormatter {
public:
  enum DateTimeStyle { Default = 0, Short = 1, Long = 2 };

  OVRADateTimeFormatter(DateTimeStyle dateStyle, DateTimeStyle timeStyle, const OVRAString& locale,
                        const OVRAString& timeZone);
  // ISO 8601 in UTC, e.g. 2026-12-22T15:50:42Z, for seconds since 1970.
  // The stand-in formats every style, locale and time zone alike.
  OVRAString FormatDateTimeToString(int64_t time) const;
};

class OVRAHOST_API OVRANumFormatter {
public:
  explicit OVRANumFormatter(const OVRAString& locale);
  OVRAString FormatInt(int64_t value) const;
};
