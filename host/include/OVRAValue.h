// A typed value stored in a header record.
#pragma once
#include "OVRAHostExport.h"
#include "OVRAString.h"

// Pairs a text with a type tag; both are stored as given, without checking that the text reads as
// that type.
class OVRAHOST_API OVRAValue {
public:
  enum OVRAValueType { None = 0, Integer = 1, Real = 2, Boolean = 3, String = 4 };

  OVRAValue() = default;
  OVRAValue(const OVRAString& text, OVRAValueType type) : m_text(text), m_type(type) {}

  OVRAValueType GetType() const { return m_type; }
  const OVRAString& GetText() const { return m_text; }

private:
  OVRAString m_text;
  OVRAValueType m_type = None;
};
