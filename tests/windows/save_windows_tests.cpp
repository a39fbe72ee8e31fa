// Saving on Windows: UTF-16 file names, CR LF line ends in the JSON form,
// the target replaced in one step with its attributes, and
// the targets that must be refused with the old file left as it was.
#include <windows.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "validator/SampleModels.h"

namespace {

namespace fs = std::filesystem;
using ovratest::HostDocument;
using ovratest::TempDir;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::vector<std::wstring> Names(const fs::path& folder) {
  std::vector<std::wstring> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().wstring());
  std::sort(names.begin(), names.end());
  return names;
}

class WindowsSave : public ::testing::Test {
protected:
  // `path` is UTF-8, as the host hands it over.
  OVRAResult SaveAs(const std::string& path) {
    HostDocument document;
    document.SetPath(path);
    document->SetImportData(data);
    return document->DoSave();
  }
  fs::path Folder() const { return dir.path(); }
  std::string Utf8Folder() const { return dir.path().u8string(); }

  TempDir dir;
  std::shared_ptr<importData> data = ovrasamples::Assembly();
};

struct NameCase {
  const char* label;
  const char* utf8;
  const wchar_t* utf16;
};

class NonAsciiName : public WindowsSave, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NonAsciiName, IsWrittenAsItsUtf16NameAndReadsBack) {
  const NameCase& c = GetParam();
  ASSERT_EQ(SaveAs(Utf8Folder() + "\\" + c.utf8), 0);
  EXPECT_EQ(Names(Folder()), std::vector<std::wstring>{c.utf16}) << "one file under the UTF-16 name, nothing beside it";
  tinygltf::TinyGLTF loader;
  tinygltf::Model model;
  std::string error, warning;
  const std::string bytes = Read(Folder() / c.utf16);
  const bool binary = bytes.compare(0, 4, "glTF") == 0;
  const bool loaded = binary ? loader.LoadBinaryFromMemory(&model, &error, &warning,
                                                           reinterpret_cast<const unsigned char*>(bytes.data()),
                                                           unsigned(bytes.size()))
                             : loader.LoadASCIIFromString(&model, &error, &warning, bytes.data(),
                                                          unsigned(bytes.size()), "");
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(model.nodes.size(), data->model->nodes.size());
  EXPECT_EQ(model.buffers.at(0).data, data->model->buffers.at(0).data);
}

INSTANTIATE_TEST_SUITE_P(Names, NonAsciiName,
                         ::testing::Values(NameCase{"Accented", "mod\xc3\xa8le.gltf", L"mod\u00e8le.gltf"},
                                           NameCase{"Chinese", "\xe6\xa8\xa1\xe5\x9e\x8b.glb", L"\u6a21\u578b.glb"},
                                           NameCase{"BeyondTheBasicPlane", "\xf0\x9f\x93\x90.gltf", L"\U0001F4D0.gltf"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(WindowsSave, JsonLinesEndInCrLfAndTheGlbHasNone) {
  ASSERT_EQ(SaveAs(Utf8Folder() + "\\model.gltf"), 0);
  const std::string text = Read(Folder() / "model.gltf");
  ASSERT_GT(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 3), "}\r\n") << "the last line ends in CR LF too";
  size_t lines = 0;
  for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; ++at, ++lines)
    ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "a bare LF at byte " << at;
  EXPECT_EQ(lines, size_t(std::count(text.begin(), text.end(), '\r'))) << "a CR only before an LF";
  EXPECT_GT(lines, 100u);

  ASSERT_EQ(SaveAs(Utf8Folder() + "\\model.glb"), 0);
  const std::string glb = Read(Folder() / "model.glb");
  ASSERT_GT(glb.size(), 20u);
  const uint32_t jsonLength = uint32_t(uint8_t(glb[12])) | uint32_t(uint8_t(glb[13])) << 8 |
                              uint32_t(uint8_t(glb[14])) << 16 | uint32_t(uint8_t(glb[15])) << 24;
  const std::string json = glb.substr(20, jsonLength);
  EXPECT_EQ(json.find_first_of("\r\n"), std::string::npos) << "the GLB's JSON chunk is compact";
}

TEST_F(WindowsSave, RelativePathIsTakenFromTheCurrentFolder) {
  ASSERT_TRUE(::SetCurrentDirectoryW(Folder().c_str()));
  EXPECT_EQ(SaveAs("relative.glb"), 0);
  EXPECT_EQ(SaveAs(".\\sub\\..\\dotted.gltf"), 0);
  EXPECT_EQ(Names(Folder()), (std::vector<std::wstring>{L"dotted.gltf", L"relative.glb"}));
}

// The long form takes paths that the plain one refuses past MAX_PATH.
TEST_F(WindowsSave, PathLongerThanMaxPathIsWritten) {
  std::wstring folder = L"\\\\?\\" + Folder().wstring();
  for (int level = 0; level < 6; ++level) {
    folder += L"\\" + std::wstring(50, wchar_t(L'a' + level));
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr)) << level;
  }
  std::string target = Utf8Folder();
  for (int level = 0; level < 6; ++level) target += "\\" + std::string(50, char('a' + level));
  target += "\\model.glb";
  ASSERT_GT(target.size(), size_t(MAX_PATH));
  ASSERT_EQ(SaveAs(target), 0);
  const std::wstring written = folder + L"\\model.glb";
  WIN32_FILE_ATTRIBUTE_DATA info{};
  ASSERT_TRUE(::GetFileAttributesExW(written.c_str(), GetFileExInfoStandard, &info));
  EXPECT_GT(info.nFileSizeLow, 20u);
  // The host finds it too, by the same path, as it does after a save.
  HostDocument document;
  document.SetPath(target);
  EXPECT_EQ(document->DoLoadHeader(), 0);
}

// An existing target: replaced whole, keeping its attributes, with no other
// file left. (Its creation time and access list are kept too where the file
// system stores them; under Wine they follow from the Unix file's own.)
TEST_F(WindowsSave, ReplacedTargetKeepsItsAttributes) {
  const fs::path target = Folder() / "model.glb";
  Write(target, "the previous file");
  ASSERT_TRUE(::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  ASSERT_EQ(SaveAs(target.u8string()), 0);
  const std::string bytes = Read(target);
  EXPECT_EQ(bytes.compare(0, 4, "glTF"), 0) << "the new file is in place";
  EXPECT_EQ(::GetFileAttributesW(target.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE),
            DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(Names(Folder()), std::vector<std::wstring>{L"model.glb"});
}

// A hard-linked target is replaced under its one name; the other keeps the
// old bytes (on Linux the file is written in place, for every name).
TEST_F(WindowsSave, HardLinkedTargetIsReplacedUnderItsOneName) {
  const fs::path target = Folder() / "model.glb";
  const fs::path other = Folder() / "other.glb";
  Write(target, "the previous file");
  ASSERT_TRUE(::CreateHardLinkW(other.c_str(), target.c_str(), nullptr));
  ASSERT_EQ(SaveAs(target.u8string()), 0);
  EXPECT_EQ(Read(target).compare(0, 4, "glTF"), 0);
  EXPECT_EQ(Read(other), "the previous file");
  EXPECT_EQ(Names(Folder()), (std::vector<std::wstring>{L"model.glb", L"other.glb"}));
}

// Refused before anything is written: the old bytes stay, no temporary file.
class RefusedTarget : public WindowsSave {
protected:
  void SetUp() override { Write(target, previous); }
  void ExpectUntouched() {
    EXPECT_EQ(Read(target), previous);
    EXPECT_EQ(Names(Folder()), std::vector<std::wstring>{L"model.gltf"}) << "no temporary file left";
  }
  const fs::path target = Folder() / "model.gltf";
  const std::string previous = "the previous file";
};

TEST_F(RefusedTarget, ReadOnlyFileIsLeftAlone) {
  ASSERT_TRUE(::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(SaveAs(target.u8string()), OVRA_FAILURE);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(::GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_READONLY, DWORD(FILE_ATTRIBUTE_READONLY));
  ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  ExpectUntouched();
}

// Another program that has the file open and lets no one delete it (as most
// readers and editors open files) keeps it: the save fails cleanly.
TEST_F(RefusedTarget, FileHeldOpenWithoutDeleteSharingIsLeftAlone) {
  const HANDLE held = ::CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(SaveAs(target.u8string()), OVRA_FAILURE);
  EXPECT_EQ(errno, EBUSY) << "the file is in use";
  ::CloseHandle(held);
  ExpectUntouched();
  EXPECT_EQ(SaveAs(target.u8string()), 0) << "once it is closed, the save goes through";
}

TEST_F(RefusedTarget, FolderInTheWayOrMissingIsRefused) {
  ASSERT_TRUE(::CreateDirectoryW((Folder() / "folder.glb").c_str(), nullptr));
  EXPECT_EQ(SaveAs((Folder() / "folder.glb").u8string()), OVRA_FAILURE);
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(SaveAs((Folder() / "missing" / "model.glb").u8string()), OVRA_FAILURE);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(SaveAs(Utf8Folder() + "\\"), OVRA_FAILURE) << "a path ending in a separator names a folder";
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(Names(Folder()), (std::vector<std::wstring>{L"folder.glb", L"model.gltf"}));
  EXPECT_TRUE(fs::is_empty(Folder() / "folder.glb"));
}

}  // namespace
