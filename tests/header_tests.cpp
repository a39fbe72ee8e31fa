// The file header information, loaded as the host loads it: through the base.
#include <gtest/gtest.h>
#if defined(_WIN32)
#include <sys/utime.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "OVRADocumentInformation.h"
#include "OVRAHostTesting.h"
#include "TestSupport.h"

namespace {

using Entry = OVRADocumentInformation::Entry;
using ovratest::HostDocument;
using ovratest::TempDir;

// Checks what loading the file header leaves in a document: a result code, a list of entries and
// the unit. A test that needs a file writes one into its own temporary folder, gives the path to a
// HostDocument and drives the load through the base class pointer. EntriesOf, KeysOf and UnitOf
// then read the state back, so a single comparison of key lists covers the number, order and
// presence of entries. The list here is the order a full load stores, and the failure cases derive
// their expectations from it by dropping one key.
const std::vector<std::string> kAllKeys = {"MODIFICATION_DATE", "FILE_NAME", "DOCUMENT_TYPE", "VERSION",
                                           "UNITS"};

// Writes a small file at `path` whose modification time is `time` (seconds since 1970).
void MakeFile(const std::string& path, int64_t time = 1000000000) {
  // The stream is a temporary, so the file is written and closed when this statement ends. A write
  // after the time is set below would move the modification time again.
  std::ofstream(path) << "{}";
#if defined(_WIN32)
  struct __utimbuf64 times = {time, time};
  ASSERT_EQ(::_utime64(path.c_str(), &times), 0) << path;
#else
  // The first element is the access time and the second the modification time; both get the same
  // value.
  const struct timespec times[2] = {{static_cast<time_t>(time), 0}, {static_cast<time_t>(time), 0}};
  // A fatal assertion leaves only this helper, so a calling test is marked as failed but runs on.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
#endif
}

// A document that hands out no record counts as having no entries, so callers can compare with an
// empty list. The list is returned by value and does not change when a later load adds entries.
std::vector<Entry> EntriesOf(const OVRADocument* host) {
  OVRADocumentInformation* header = nullptr;
  host->GetFileHeader(header);
  return header ? header->GetEntries() : std::vector<Entry>();
}

std::vector<std::string> KeysOf(const std::vector<Entry>& entries) {
  std::vector<std::string> keys;
  for (const Entry& entry : entries) keys.push_back(entry.key);
  return keys;
}

OVRAUnit UnitOf(const OVRADocument* host) {
  // Starts as unknown so that a call which leaves the argument untouched does not match the inch
  // or millimeter the tests expect.
  OVRAUnit unit = OVRAUnitUnknown;
  host->GetUnit(unit);
  return unit;
}

// --- File names -----------------------------------------------------------

enum class File { Existing, Missing, NoHandle };

struct NameCase {
  const char* name;
  File file;
  int32_t code;
};

class FileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNames, ResultAndWhetherTheEntriesAreStored) {
  const NameCase& c = GetParam();
  TempDir dir;
  HostDocument doc;
  OVRADocument* host = doc.get();
  if (c.file == File::Existing) MakeFile(dir / c.name);
  // A missing file still gets a path, just with nothing behind it; NoHandle leaves the document
  // without a path.
  if (c.file != File::NoHandle) doc.SetPath(dir / c.name);

  EXPECT_EQ(host->DoLoadHeader(), c.code);
  // The entries follow from the code alone: success must store all five keys, and a refused or
  // missing file must store none.
  EXPECT_EQ(KeysOf(EntriesOf(host)), c.code == OVRA_SUCCESS ? kAllKeys : std::vector<std::string>());
}

// Letter case does not matter, and the whole text after the last dot decides: model.gltf.txt is
// refused although it contains .gltf, and model.glbx although it begins like .glb.
const NameCase kNameCases[] = {
    {"model.gltf", File::Existing, OVRA_SUCCESS},
    {"model.GLTF", File::Existing, OVRA_SUCCESS},
    {"model.glb", File::Existing, OVRA_SUCCESS},
    {"model.GLB", File::Existing, OVRA_SUCCESS},
    {"model.gLtF", File::Existing, OVRA_SUCCESS},
    {"model.txt", File::Existing, OVRA_UNSUPPORTED_FILE_TYPE},
    {"model", File::Existing, OVRA_UNSUPPORTED_FILE_TYPE},
    {"model.gltf.txt", File::Existing, OVRA_UNSUPPORTED_FILE_TYPE},
    {"model.glbx", File::Existing, OVRA_UNSUPPORTED_FILE_TYPE},
    {"model.gltf", File::Missing, OVRA_FILE_NOT_FOUND},
    // The extension is not examined for a missing file.
    {"model.txt", File::Missing, OVRA_FILE_NOT_FOUND},
    {"model.gltf", File::NoHandle, OVRA_FILE_NOT_FOUND},
};

// Test names must be unique and may hold only letters, digits and underscores. The existing
// model.gltf.txt becomes Existing_model_gltf_txt, and the prefix keeps the three model.gltf rows
// apart.
INSTANTIATE_TEST_SUITE_P(Header, FileNames, ::testing::ValuesIn(kNameCases), [](const auto& info) {
  std::string name = info.param.file == File::Existing ? "Existing_" : info.param.file == File::Missing ? "Missing_" : "NoHandle_";
  for (char ch : std::string(info.param.name)) name += ch == '.' ? '_' : ch;
  return name;
});

// --- The entries --------------------------------------------------------------

TEST(Header, FiveEntriesInOrderAndTheUnitSetBackToMillimeter) {
  TempDir dir;
  HostDocument doc;
  OVRADocument* host = doc.get();
  MakeFile(dir / "model.glb", 1000000000);
  doc.SetPath(dir / "model.glb");
  // Inch beforehand makes the reset visible: the millimeter found at the end must come from the
  // load and not from the document's initial state.
  host->SetUnit(OVRAUnitInch, false);

  ASSERT_EQ(host->DoLoadHeader(), OVRA_SUCCESS);

  const std::vector<Entry> entries = EntriesOf(host);
  // Stops here if the keys differ, because the indexes below need all five entries.
  ASSERT_EQ(KeysOf(entries), kAllKeys);
  EXPECT_EQ(entries[0].kind, Entry::Text);
  // 1000000000 seconds after the start of 1970 is this moment in UTC, so the local time zone must
  // not enter the text.
  EXPECT_EQ(entries[0].text, OVRAString(L"2001-09-09T01:46:40Z"));
  EXPECT_EQ(entries[1].kind, Entry::Value);
  EXPECT_EQ(entries[1].value.GetType(), OVRAValue::String);
  // The name is expected without the folder that was part of the path.
  EXPECT_EQ(entries[1].value.GetText(), OVRAString(L"model.glb"));
  EXPECT_EQ(entries[2].kind, Entry::Text);
  EXPECT_EQ(entries[2].text, OVRAString(L"Part")) << "the document type, not the type name GLTF";
  EXPECT_EQ(entries[3].kind, Entry::Text);
  EXPECT_EQ(entries[3].text, OVRAString(L"0 0 0"));
  EXPECT_EQ(entries[4].kind, Entry::Text);
  EXPECT_EQ(entries[4].text, OVRAString(L"millimeter"));
  EXPECT_EQ(UnitOf(host), OVRAUnitMillimeter);
}

TEST(Header, EachLoadStoresTheEntriesAgainWithTheCurrentModificationTime) {
  TempDir dir;
  HostDocument doc;
  OVRADocument* host = doc.get();
  const std::string path = dir / "model.gltf";
  MakeFile(path, 1000000000);
  doc.SetPath(path);
  ASSERT_EQ(host->DoLoadHeader(), OVRA_SUCCESS);
  MakeFile(path, 1700000000);
  ASSERT_EQ(host->DoLoadHeader(), OVRA_SUCCESS);

  const std::vector<Entry> entries = EntriesOf(host);
  // A second load appends and removes nothing: ten entries, with the first date still at index 0
  // and the new one at index 5.
  std::vector<std::string> twice = kAllKeys;
  twice.insert(twice.end(), kAllKeys.begin(), kAllKeys.end());
  ASSERT_EQ(KeysOf(entries), twice);
  EXPECT_EQ(entries[0].text, OVRAString(L"2001-09-09T01:46:40Z"));
  EXPECT_EQ(entries[5].text, OVRAString(L"2023-11-14T22:13:20Z"));
  // Starts at 1 because the dates at 0 and 5 must differ. Text and value are both compared, since
  // the entry's kind decides which of them carries the content.
  for (size_t i = 1; i < 5; ++i) {
    EXPECT_TRUE(entries[i].text == entries[i + 5].text) << entries[i].key;
    EXPECT_TRUE(entries[i].value.GetText() == entries[i + 5].value.GetText()) << entries[i].key;
  }
}

// --- Failures injected through the host ----------------------------------------

struct FailureCase {
  const char* name;
  std::function<void(OVRAHostTesting::Hooks&)> inject;
  int32_t code;
  std::vector<std::string> keys;
  OVRAUnit unit;
};

class InjectedFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(InjectedFailures, GiveTheDocumentedResult) {
  const FailureCase& c = GetParam();
  TempDir dir;
  HostDocument doc;
  OVRADocument* host = doc.get();
  MakeFile(dir / "model.gltf");
  doc.SetPath(dir / "model.gltf");
  host->SetUnit(OVRAUnitInch, false);
  OVRAResult result;
  {
    // The inner block ends the hooks before the results are read. EntriesOf also asks for the file
    // header, so an injected failure could otherwise distort the check itself.
    OVRAHostTesting::ScopedHooks hooks;
    c.inject(*hooks);
    result = host->DoLoadHeader();
  }
  EXPECT_EQ(result, c.code);
  EXPECT_EQ(KeysOf(EntriesOf(host)), c.keys);
  EXPECT_EQ(UnitOf(host), c.unit);
}

std::vector<std::string> AllBut(const std::string& key) {
  std::vector<std::string> keys;
  for (const std::string& k : kAllKeys)
    if (k != key) keys.push_back(k);
  return keys;
}

// Builds the row for one refused key: the other four entries and the millimeter unit are still
// expected, so a failing entry must not stop the ones after it. The lambda keeps only the pointer,
// so the key must outlive the row, as a string literal does.
FailureCase SetterFails(const char* name, const char* key, int32_t code) {
  return {name, [key](OVRAHostTesting::Hooks& h) { h.failSetterKey = key; }, code, AllBut(key),
          OVRAUnitMillimeter};
}

// The first two rows both expect success without entries and differ in the unit: inch stays when
// the request for the record fails, but millimeter is set when the request succeeds and yields no
// record. AllBut runs while this array is initialized, so kAllKeys has to be defined earlier in
// the file.
const FailureCase kFailureCases[] = {
    {"NoRecordObtainable", [](OVRAHostTesting::Hooks& h) { h.getFileHeaderResult = OVRA_FAILURE; },
     OVRA_SUCCESS, {}, OVRAUnitInch},
    {"BaseHandsOutNoRecord", [](OVRAHostTesting::Hooks& h) { h.refuseFileHeaderCreation = true; },
     OVRA_SUCCESS, {}, OVRAUnitMillimeter},
    {"ModificationTimeUnreadable", [](OVRAHostTesting::Hooks& h) { h.failModificationDate = true; },
     OVRA_FAILURE, AllBut("MODIFICATION_DATE"), OVRAUnitMillimeter},
    // The failures of the entries that describe the file reach the caller...
    SetterFails("DateNotStored", "MODIFICATION_DATE", OVRA_FAILURE),
    SetterFails("FileNameNotStored", "FILE_NAME", OVRA_FAILURE),
    // ...those of the fixed entries do not.
    SetterFails("DocumentTypeNotStored", "DOCUMENT_TYPE", OVRA_SUCCESS),
    SetterFails("VersionNotStored", "VERSION", OVRA_SUCCESS),
    SetterFails("UnitsNotStored", "UNITS", OVRA_SUCCESS),
};

INSTANTIATE_TEST_SUITE_P(Header, InjectedFailures, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Called directly, without a file: the time cannot be read, the rest is stored.
TEST(Header, UpdateWithoutAFileReportsTheUnreadableTime) {
  HostDocument doc;
  OVRADocument* host = doc.get();
  EXPECT_EQ(doc->UpdateFileHeaderInfo(), OVRA_FAILURE);
  const std::vector<Entry> entries = EntriesOf(host);
  ASSERT_EQ(KeysOf(entries), AllBut("MODIFICATION_DATE"));
  // With the date left out, index 0 is the file name, which is stored empty when the document has
  // no path.
  EXPECT_TRUE(entries[0].value.GetText().empty());
  EXPECT_EQ(UnitOf(host), OVRAUnitMillimeter);
}

}  // namespace
