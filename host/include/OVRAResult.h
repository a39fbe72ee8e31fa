// The host's result value and the names of every code the module meets.
#pragma once
#include <cstdint>

#include "OVRAHostExport.h"

// Result codes. The exported C functions of a module return the same values.
enum : int32_t {
  OVRA_SUCCESS = 0,
  OVRA_FAILURE = 0x1000001,                 // generic failure, type not handled, path not convertible
  OVRA_NO_DOCUMENT = 0x1000002,             // a factory created no document
  OVRA_FILE_NOT_FOUND = 0x100000d,          // a file path cannot be obtained or the file is missing
  OVRA_UNSUPPORTED_FILE_TYPE = 0x1000016,   // a file name's extension is not one the document reads
};

class OVRAHOST_API OVRAResult {
public:
  OVRAResult() = default;
  OVRAResult(int32_t code) : m_code(code) {}  // NOLINT: built from a code on purpose
  OVRAResult& operator=(int32_t code) {
    m_code = code;
    return *this;
  }

  int32_t GetCode() const { return m_code; }
  bool IsSuccess() const { return m_code == OVRA_SUCCESS; }
  bool operator==(int32_t code) const { return m_code == code; }
  bool operator!=(int32_t code) const { return m_code != code; }
  bool operator==(const OVRAResult& other) const { return m_code == other.m_code; }
  bool operator!=(const OVRAResult& other) const { return m_code != other.m_code; }

  // Folds another result into this one: the first failure wins.
  OVRAResult& operator&=(const OVRAResult& other);

private:
  int32_t m_code = OVRA_SUCCESS;
};
