// Length units of the host.
#pragma once
#include "OVRAHostExport.h"
#include "OVRAString.h"

// The numbers do not follow length: meter is 5 but the shorter millimeter is 7, so comparing them
// does not compare sizes.
enum OVRAUnit : int {
  OVRAUnitUnknown = 0,
  OVRAUnitNanometer = 1,
  OVRAUnitMicrometer = 2,
  OVRAUnitInch = 3,
  OVRAUnitFoot = 4,
  OVRAUnitMeter = 5,
  OVRAUnitCentimeter = 6,
  OVRAUnitMillimeter = 7,
  OVRAUnitKilometer = 8,
  OVRAUnitYard = 9,
  OVRAUnitMile = 10,
};

class OVRAHOST_API OVRAUnitValue {
public:
  static OVRAString GetUnitAsString(const OVRAUnit& unit);
};
