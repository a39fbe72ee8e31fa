#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <string>

#include "OVRAFile.h"
#include "OVRAHostTesting.h"

namespace {

#if defined(_WIN32)
// Windows separates folders with either slash; "C:name" is a name on drive C.
constexpr const wchar_t* kSeparators = L"/\\:";
#else
constexpr const wchar_t* kSeparators = L"/";
#endif

std::wstring NameOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(kSeparators);
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

#if defined(_WIN32)

// The absolute long form (\\?\C:\..., \\?\UNC\...) of a path, which may be
// longer than MAX_PATH; a device's path or one Windows cannot make absolute
// stays as it is.
std::wstring LongForm(const std::wstring& path) {
  if (path.rfind(L"\\\\?\\", 0) == 0) return path;
  const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size || full.rfind(L"\\\\.\\", 0) == 0) return path;
  full.resize(length);
  return full.rfind(L"\\\\", 0) == 0 ? L"\\\\?\\UNC\\" + full.substr(2) : L"\\\\?\\" + full;
}

// The text is UTF-16 already; one that UTF-8 cannot carry (a lone surrogate)
// names no file.
bool Attributes(const OVRAString& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
  std::string utf8;
  return path.toUTF8(utf8) && !utf8.empty() &&
         ::GetFileAttributesExW(LongForm(path.wide()).c_str(), GetFileExInfoStandard, &data) != 0;
}

// FILETIME counts 100 ns steps since 1601-01-01.
int64_t UnixSeconds(const FILETIME& time) {
  const uint64_t ticks = (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  constexpr int64_t kTicksPerSecond = 10000000;
  constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
  return int64_t(ticks / kTicksPerSecond) - kSecondsFrom1601To1970;
}

bool Exists(const OVRAString& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  return Attributes(path, data);
}

bool ModificationTime(const OVRAString& path, int64_t& time) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!Attributes(path, data)) return false;
  time = UnixSeconds(data.ftLastWriteTime);
  return true;
}

#else

bool Status(const OVRAString& path, struct stat& st) {
  std::string native;
  return path.toUTF8(native) && !native.empty() && ::stat(native.c_str(), &st) == 0;
}

bool Exists(const OVRAString& path) {
  struct stat st {};
  return Status(path, st);
}

bool ModificationTime(const OVRAString& path, int64_t& time) {
  struct stat st {};
  if (!Status(path, st)) return false;
  time = static_cast<int64_t>(st.st_mtime);
  return true;
}

#endif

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

bool OVRAFilePath::DoesFileExist() const { return Exists(m_path); }

OVRAResult OVRAFilePath::GetLastModificationDate(int64_t& time) const {
  if (OVRAHostTesting::Current().failModificationDate || !ModificationTime(m_path, time)) return OVRA_FAILURE;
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
