/*
 * Loads a shared library for the lifetime of an object and looks up its symbols by name, on
 * Windows or through dlopen. A failed load does not throw: it leaves a null handle and a message,
 * and Find then returns null.
 */
#include "OVRALibrary.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#if defined(_WIN32)

namespace {

std::wstring Wide(const std::string& utf8) {
  // Malformed UTF-8 gives size 0 here, as does an empty path, so the constructor skips
  // LoadLibraryW and reports a failure.
  const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), nullptr, 0);
  if (size <= 0) return std::wstring();
  std::wstring wide(size_t(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), wide.data(), size);
  return wide;
}

}  // namespace

std::string OVRALibrary::FileName(const std::string& name) { return name + ".dll"; }

OVRALibrary::OVRALibrary(const std::string& path) {
  const std::wstring wide = Wide(path);
  // Error dialogs would wait for a click that a host without a desktop never gets.
  const UINT previous = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  m_handle = wide.empty() ? nullptr : ::LoadLibraryW(wide.c_str());
  // Read before the error mode is restored, since a later call may overwrite it.
  const DWORD error = ::GetLastError();
  ::SetErrorMode(previous);
  if (!m_handle) m_error = path + ": cannot be loaded (error " + std::to_string(error) + ")";
}

OVRALibrary::~OVRALibrary() {
  if (m_handle && !m_kept) ::FreeLibrary(static_cast<HMODULE>(m_handle));
}

void* OVRALibrary::Find(const char* name) const {
  if (!m_handle || !name) return nullptr;
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(m_handle), name));
}

#else

std::string OVRALibrary::FileName(const std::string& name) { return "lib" + name + ".so"; }

OVRALibrary::OVRALibrary(const std::string& path) {
  // RTLD_NOW makes unresolved symbols fail here instead of at a first call; RTLD_LOCAL keeps the
  // library's symbols from resolving those of libraries loaded later.
  m_handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m_handle) m_error = ::dlerror();
}

OVRALibrary::~OVRALibrary() {
  if (m_handle && !m_kept) ::dlclose(m_handle);
}

void* OVRALibrary::Find(const char* name) const { return m_handle && name ? ::dlsym(m_handle, name) : nullptr; }

#endif
