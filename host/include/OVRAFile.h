// File paths, files and file handles of the host.
#pragma once
#include <cstdint>
#include <memory>

#include "OVRAHostExport.h"
#include "OVRAResult.h"
#include "OVRAString.h"

class OVRAHOST_API OVRAFilePath {
public:
  OVRAFilePath() = default;
  explicit OVRAFilePath(OVRAString path) : m_path(std::move(path)) {}

  OVRAString GetPath() const { return m_path; }
  // The last component of the path.
  OVRAString GetName() const;
  // The text after the last "." of the name, without the dot; empty when there is none.
  OVRAString GetLastExtension() const;
  bool HasLastExtensionIgnoringCase(const OVRAString& extension) const;
  bool DoesFileExist() const;
  // Seconds since 1970-01-01 UTC.
  OVRAResult GetLastModificationDate(int64_t& time) const;

private:
  OVRAString m_path;
};

class OVRAHOST_API OVRAFile {
public:
  explicit OVRAFile(OVRAFilePath path) : m_path(std::move(path)) {}
  virtual ~OVRAFile();
  virtual OVRAResult GetFilePath(OVRAFilePath& path) const;

private:
  OVRAFilePath m_path;
};

// Shared handle to a file. A handle without a file still answers `->`, with a
// file whose path cannot be obtained.
class OVRAHOST_API OVRAFileHandle {
public:
  explicit OVRAFileHandle(OVRAFile* file = nullptr) : m_file(file) {}
  OVRAFile* operator->() const;
  bool IsNull() const { return !m_file; }

private:
  std::shared_ptr<OVRAFile> m_file;
};
