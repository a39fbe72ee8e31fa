/*
 * Gives tests their own document, import data and scratch folder, and turns files, folders and
 * extended attributes into plain strings to compare. The two classes take their resource in the
 * constructor and give it back in the destructor. A failure while taking it is recorded by EXPECT
 * without stopping the test, so the member can stay empty and the cleanup checks for that. The
 * file and attribute readers give an empty string on failure.
 */
#include "TestSupport.h"

#if !defined(_WIN32)
#include <sys/xattr.h>
#endif

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <random>
#include <sstream>

namespace ovratest {

HostDocument::HostDocument() {
  OVRADocument* made = nullptr;
  EXPECT_EQ(OVRAGLTFCreateWriteDocument(made), 0);
  m_document = dynamic_cast<OVRAGLTFDocument*>(made);
}

HostDocument::~HostDocument() { Release(); }

// Clearing the pointer lets the destructor follow an early call without lowering the reference
// twice. SetPath needs the document, so it can't come after this.
void HostDocument::Release() {
  if (m_document) m_document->LowerReference();
  m_document = nullptr;
}

void HostDocument::SetPath(const std::string& path) {
  m_document->SetFileHandle(OVRAFileHandle(new OVRAFile(OVRAFilePath(OVRAString(path.c_str(), "UTF8")))));
}

std::shared_ptr<importData> NewImportData() {
  auto data = std::make_shared<importData>();
  data->model = std::make_shared<ovraglTF::Model>();
  return data;
}

TempDir::TempDir() {
#if defined(_WIN32)
  // No mkdtemp: a random name, made only if nothing has it yet.
  std::random_device random;
  std::error_code ec;
  for (int attempt = 0; attempt < 16 && m_path.empty(); ++attempt) {
    const auto folder = std::filesystem::temp_directory_path() / ("ovra-test-" + std::to_string(random()));
    // False means the name was taken or the call failed, so m_path only ever names a folder made
    // here.
    if (std::filesystem::create_directory(folder, ec)) m_path = folder;
  }
#else
  // mkdtemp writes the final name over the X characters, so it needs a writable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "ovra-test-XXXXXX").string();
  if (::mkdtemp(pattern.data())) m_path = pattern;
#endif
  EXPECT_FALSE(m_path.empty()) << "cannot create a temporary folder";
}

TempDir::~TempDir() {
  // With an error_code a failed removal doesn't throw out of the destructor.
  std::error_code ignored;
  if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
}

// For example "-1.5" gives "minus1_5" and "{ 1, -2 }" gives "1_minus2". Separators at either end
// are dropped.
std::string ReadableName(const std::string& printed) {
  std::string name;
  for (size_t i = 0; i < printed.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(printed[i]);
    if (std::isalnum(c)) {
      name += char(c);
    } else if (c == '-' && (std::isdigit(static_cast<unsigned char>(i + 1 < printed.size() ? printed[i + 1] : 0)) ||
                            printed.compare(i + 1, 3, "inf") == 0)) {
      name += name.empty() || name.back() == '_' ? "minus" : "_minus";
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "empty" : name;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string PlatformLines(std::string text) {
#if defined(_WIN32)
  // The step of 2 passes the inserted CR and its LF; a step of 1 would find the same LF forever.
  for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) text.insert(at, 1, '\r');
#endif
  return text;
}

std::vector<std::string> ListDir(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

#if !defined(_WIN32)
std::string NobodyReadsAcl() {
  // Version 2, then entries of tag, permissions and id, little-endian, sorted by tag:
  // owner rw, user nobody r, group r, mask r, others nothing.
  const unsigned char bytes[] = {2,    0, 0, 0, 1, 0, 6, 0, 0xff, 0xff, 0xff, 0xff, 2,    0, 4, 0, 0xfe, 0xff, 0, 0,
                                 4,    0, 4, 0, 0xff, 0xff, 0xff, 0xff, 0x10, 0, 4, 0, 0xff, 0xff, 0xff, 0xff,
                                 0x20, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
  // The length is given because the table holds zero bytes, where a C string would end.
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

std::string Attribute(const std::string& path, const char* name) {
  std::string value(4096, '\0');
  const ssize_t size = ::getxattr(path.c_str(), name, value.data(), value.size());
  // getxattr returns -1 on failure, which includes a value longer than the 4096 bytes offered.
  value.resize(size > 0 ? size_t(size) : 0);
  return value;
}
#endif

}  // namespace ovratest
