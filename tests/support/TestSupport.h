// Shared helpers of the test programs: a host-held document, a temporary folder, file bytes.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "OVRADocument.h"
#include "OVRAGLTFDocument.h"
#include "OVRAGLTFEntryPoints.h"
#include "OVRAGLTFImportData.h"

namespace ovratest {

// A document as the host holds it: made by the factory, released by reference.
class HostDocument {
public:
  HostDocument();
  ~HostDocument();
  HostDocument(const HostDocument&) = delete;
  HostDocument& operator=(const HostDocument&) = delete;

  OVRAGLTFDocument* operator->() const { return m_document; }
  OVRAGLTFDocument* get() const { return m_document; }
  // Points the document's file handle at `path` (UTF-8).
  void SetPath(const std::string& path);
  void Release();

private:
  OVRAGLTFDocument* m_document = nullptr;
};

// A fresh import data with an empty model and all counts 0.
std::shared_ptr<importData> NewImportData();

// A folder removed with its contents when the object goes.
class TempDir {
public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return m_path; }
  // The path of `name` (UTF-8) in the folder, its bytes as given.
  std::string operator/(const std::string& name) const { return m_path.u8string() + "/" + name; }

private:
  std::filesystem::path m_path;
};

// A test name for a parameter from how it prints: letters and digits kept,
// a '-' before a digit or "inf" as "minus", every other run of characters as one '_'.
std::string ReadableName(const std::string& printed);
// The name generator of INSTANTIATE_TEST_SUITE_P that names each case by ReadableName.
struct PrintedName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    return ReadableName(::testing::PrintToString(info.param));
  }
};

std::string ReadBytes(const std::string& path);
// `text` with each LF as the platform's text files end their lines: CR LF on Windows.
std::string PlatformLines(std::string text);
// Names of the entries of a folder, sorted.
std::vector<std::string> ListDir(const std::filesystem::path& dir);

#if !defined(_WIN32)
// The value of system.posix_acl_access for mode 0640 with read for nobody
// besides: an ACL that no mode can stand for, so the file system keeps it.
std::string NobodyReadsAcl();
// The value of the extended attribute `name` of `path`; empty when it has none.
std::string Attribute(const std::string& path, const char* name);
#endif

}  // namespace ovratest
