#include <sys/stat.h>

#include <string>

#include "OVRAFile.h"
#include "OVRAHostTesting.h"

namespace {

std::wstring NameOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L'/');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool NativePath(const OVRAString& path, std::string& out) { return path.toUTF8(out) && !out.empty(); }

// The file that a handle without one stands for: its path cannot be obtained.
class NoFile : public OVRAFile {
public:
  NoFile() : OVRAFile(OVRAFilePath()) {}
  OVRAResult GetFilePath(OVRAFilePath&) const override { return OVRA_FAILURE; }
};

}  // namespace

OVRAString OVRAFilePath::GetName() const { return OVRAString(NameOf(m_path.wide())); }

OVRAString OVRAFilePath::GetLastExtension() const {
  const std::wstring name = NameOf(m_path.wide());
  const size_t dot = name.find_last_of(L'.');
  return dot == std::wstring::npos ? OVRAString() : OVRAString(name.substr(dot + 1));
}

bool OVRAFilePath::HasLastExtensionIgnoringCase(const OVRAString& extension) const {
  return GetLastExtension().equalsIgnoreCase(extension);
}

bool OVRAFilePath::DoesFileExist() const {
  std::string native;
  struct stat st {};
  return NativePath(m_path, native) && ::stat(native.c_str(), &st) == 0;
}

OVRAResult OVRAFilePath::GetLastModificationDate(int64_t& time) const {
  std::string native;
  struct stat st {};
  if (OVRAHostTesting::Current().failModificationDate || !NativePath(m_path, native) ||
      ::stat(native.c_str(), &st) != 0)
    return OVRA_FAILURE;
  time = static_cast<int64_t>(st.st_mtime);
  return OVRA_SUCCESS;
}

OVRAFile::~OVRAFile() = default;

OVRAResult OVRAFile::GetFilePath(OVRAFilePath& path) const {
  path = m_path;
  return OVRA_SUCCESS;
}

OVRAFile* OVRAFileHandle::operator->() const {
  static NoFile noFile;
  return m_file ? m_file.get() : &noFile;
}
