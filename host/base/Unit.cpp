/*
 * Turns a unit into its English singular name.
 */
#include "OVRAUnit.h"

OVRAString OVRAUnitValue::GetUnitAsString(const OVRAUnit& unit) {
  switch (unit) {
    case OVRAUnitNanometer: return L"nanometer";
    case OVRAUnitMicrometer: return L"micrometer";
    case OVRAUnitInch: return L"inch";
    case OVRAUnitFoot: return L"foot";
    case OVRAUnitMeter: return L"meter";
    case OVRAUnitCentimeter: return L"centimeter";
    case OVRAUnitMillimeter: return L"millimeter";
    case OVRAUnitKilometer: return L"kilometer";
    case OVRAUnitYard: return L"yard";
    case OVRAUnitMile: return L"mile";
    // OVRAUnitUnknown and numbers outside the enum both end here, so the caller gets a readable
    // text for those too.
    default: return L"unknown";
  }
}
