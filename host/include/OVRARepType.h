// Representation types, named kinds of data moved between documents.
#pragma once
#include <string>
#include <vector>

#include "OVRAHostExport.h"
#include "OVRAResult.h"

class OVRAVARENTA_API OVRARepType {
public:
  explicit OVRARepType(const char* name) : m_name(name ? name : "") {}
  bool operator==(const OVRARepType& other) const { return m_name == other.m_name; }
  bool operator!=(const OVRARepType& other) const { return !(*this == other); }
  const std::string& GetName() const { return m_name; }

private:
  std::string m_name;
};

class OVRAVARENTA_API OVRARepTypes {
public:
  // Appends a type; one already held is not added twice.
  OVRAResult Add(const OVRARepType& type);
  bool DoesContain(const OVRARepType& type) const;
  const std::vector<OVRARepType>& GetTypes() const { return m_types; }

private:
  std::vector<OVRARepType> m_types;
};
