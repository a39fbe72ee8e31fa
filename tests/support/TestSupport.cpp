#include "TestSupport.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace ovratest {

HostDocument::HostDocument() {
  OVRADocument* made = nullptr;
  EXPECT_EQ(OVRAGLTFCreateWriteDocument(made), 0);
  m_document = dynamic_cast<OVRAGLTFDocument*>(made);
}

HostDocument::~HostDocument() { Release(); }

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
  std::string pattern = (std::filesystem::temp_directory_path() / "ovra-test-XXXXXX").string();
  if (::mkdtemp(pattern.data())) m_path = pattern;
  EXPECT_FALSE(m_path.empty()) << "cannot create a temporary folder";
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> ListDir(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace ovratest
