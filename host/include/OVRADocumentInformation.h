// A document's file header record: keyed text and value entries.
#pragma once
#include <string>
#include <vector>

#include "OVRAHostExport.h"
#include "OVRAResult.h"
#include "OVRAString.h"
#include "OVRAValue.h"

class OVRAVARENTA_API OVRADocumentInformation {
public:
  static const char* const FILE_NAME;
  static const char* const MODIFICATION_DATE;
  static const char* const VERSION;
  static const char* const UNITS;
  static const char* const DOCUMENT_TYPE;

  struct Entry {
    enum Kind { Text, Value };
    std::string key;
    Kind kind;
    OVRAString text;  // the text of a Text entry
    OVRAValue value;  // the value of a Value entry
  };

  virtual ~OVRADocumentInformation();

  // Each call appends one entry, in call order; a key stored again is kept twice,
  // so a reader sees every store.
  virtual OVRAResult SetText(const char* key, const OVRAString& text);
  virtual OVRAResult SetValue(const char* key, const OVRAValue& value);

  const std::vector<Entry>& GetEntries() const { return m_entries; }

private:
  std::vector<Entry> m_entries;
};
