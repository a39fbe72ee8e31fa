// A dynamic library opened by file name, and the functions found in it by name.
#pragma once
#include <string>

#include "OVRAHostExport.h"

class OVRAHOST_API OVRALibrary {
public:
  // The platform's file name of a library: lib<name>.so, or <name>.dll on Windows.
  static std::string FileName(const std::string& name);

  // Opens the library at `path` (UTF-8): a bare file name is searched for as
  // the platform searches, a path with a folder is taken as it is.
  explicit OVRALibrary(const std::string& path);
  // Closes it again; what was found in it must no longer be used.
  ~OVRALibrary();
  OVRALibrary(const OVRALibrary&) = delete;
  OVRALibrary& operator=(const OVRALibrary&) = delete;

  bool IsOpen() const { return m_handle != nullptr; }
  // Why the library could not be opened; empty when it is open.
  const std::string& Error() const { return m_error; }
  // The exported function named `name`, or null.
  void* Find(const char* name) const;
  // Keeps the library loaded for the rest of the process: objects it made
  // live on after this one goes.
  void Keep() { m_kept = true; }

private:
  void* m_handle = nullptr;
  bool m_kept = false;
  std::string m_error;
};
