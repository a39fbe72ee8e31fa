/*
 * Appends header entries after checking the key and the thread's test hook, so a refused store
 * leaves the record unchanged.
 */
#include "OVRADocumentInformation.h"
#include "OVRAHostTesting.h"

const char* const OVRADocumentInformation::FILE_NAME = "FILE_NAME";
const char* const OVRADocumentInformation::MODIFICATION_DATE = "MODIFICATION_DATE";
const char* const OVRADocumentInformation::VERSION = "VERSION";
const char* const OVRADocumentInformation::UNITS = "UNITS";
const char* const OVRADocumentInformation::DOCUMENT_TYPE = "DOCUMENT_TYPE";

namespace {
bool SetterFails(const char* key) {
  // An empty hook key means that no store is made to fail.
  const std::string& failing = OVRAHostTesting::Current().failSetterKey;
  return key && !failing.empty() && failing == key;
}
}  // namespace

OVRADocumentInformation::~OVRADocumentInformation() = default;

OVRAResult OVRADocumentInformation::SetText(const char* key, const OVRAString& text) {
  if (!key || SetterFails(key)) return OVRA_FAILURE;
  // The key is copied, so the caller's buffer may go away; appending can move the entries, so do
  // not hold references to them across a store.
  m_entries.push_back({key, Entry::Text, text, OVRAValue()});
  return OVRA_SUCCESS;
}

OVRAResult OVRADocumentInformation::SetValue(const char* key, const OVRAValue& value) {
  if (!key || SetterFails(key)) return OVRA_FAILURE;
  m_entries.push_back({key, Entry::Value, OVRAString(), value});
  return OVRA_SUCCESS;
}
