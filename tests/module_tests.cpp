// The module as a host loads it: by file name, every entry point found by name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "OVRAGLTFDocument.h"
#include "OVRALibrary.h"

namespace {

using EntryPoint = int32_t (*)();
using Factory = int32_t (*)(OVRADocument*&);

// Opens the built module at run time and calls its exported functions through plain pointers, as a
// host would. The constructor takes the library from the folder in OVRA_MODULE_DIR if that is set,
// otherwise by bare file name, and looks up five entry points. The fixture builds this anew for
// each test and checks it in SetUp before a pointer is called. The tests then cover result codes,
// repeated calls and the documents that the write factory hands out.
struct LoadedModule {
  std::unique_ptr<OVRALibrary> library;
  EntryPoint loader = nullptr, unloader = nullptr, marker = nullptr;
  Factory createRead = nullptr, createWrite = nullptr;

  LoadedModule() {
    const char* dir = std::getenv("OVRA_MODULE_DIR");
    const std::string file = OVRALibrary::FileName("OVRAGLTFBase");
    // By file name alone, the library path (and the test's run path) finds it.
    library = std::make_unique<OVRALibrary>(dir ? std::string(dir) + "/" + file : file);
    // The casts fix the signatures and nothing compares them with the exported functions, so a
    // signature changed in the module must be changed in EntryPoint or Factory too.
    loader = reinterpret_cast<EntryPoint>(library->Find("OVRAGLTFLoader"));
    unloader = reinterpret_cast<EntryPoint>(library->Find("OVRAGLTFUnloader"));
    marker = reinterpret_cast<EntryPoint>(library->Find("VELMORAN_KOBA2_INTERNAL_OVRAGLTFBase"));
    createRead = reinterpret_cast<Factory>(library->Find("OVRAGLTFCreateReadDocument"));
    createWrite = reinterpret_cast<Factory>(library->Find("OVRAGLTFCreateWriteDocument"));
  }
};

class ModuleByName : public ::testing::Test {
protected:
  // A fatal failure here keeps the test body from running, so the tests can call the pointers
  // without checking them.
  void SetUp() override {
    ASSERT_TRUE(module.library->IsOpen()) << module.library->Error();
    ASSERT_TRUE(module.loader && module.unloader && module.marker && module.createRead &&
                module.createWrite);
  }
  LoadedModule module;
};

TEST_F(ModuleByName, LoaderAndUnloaderSucceedInAnyOrderAndMarkerAlwaysAnswersOne) {
  EXPECT_EQ(module.marker(), 1);
  EXPECT_EQ(module.unloader(), 0);  // without a prior loader call
  EXPECT_EQ(module.marker(), 1);
  EXPECT_EQ(module.loader(), 0);
  EXPECT_EQ(module.loader(), 0);
  EXPECT_EQ(module.marker(), 1);
  EXPECT_EQ(module.unloader(), 0);
  EXPECT_EQ(module.unloader(), 0);
  EXPECT_EQ(module.marker(), 1);
}

TEST_F(ModuleByName, ReadFactoryRefusesAndLeavesThePointer) {
  int sentinel = 0;
  // The address of a local int serves as a recognisable non-null value; it is only compared, never
  // followed as a document.
  auto* before = reinterpret_cast<OVRADocument*>(&sentinel);
  OVRADocument* document = before;
  EXPECT_EQ(module.createRead(document), 0x1000002);
  EXPECT_EQ(document, before);
  document = nullptr;
  EXPECT_EQ(module.createRead(document), 0x1000002);
  EXPECT_EQ(document, nullptr);
}

TEST_F(ModuleByName, WriteFactoryMakesDistinctNewGltfDocuments) {
  OVRADocument* first = nullptr;
  OVRADocument* second = nullptr;
  ASSERT_EQ(module.createWrite(first), 0);
  ASSERT_EQ(module.createWrite(second), 0);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Each document is released on its own in the loop below, so one shared object would be released
  // twice.
  EXPECT_NE(first, second);
  for (OVRADocument* document : {first, second}) {
    OVRAString type;
    EXPECT_EQ(document->GetType(type), 0);
    EXPECT_EQ(type, OVRAString(L"GLTF"));
    EXPECT_TRUE(document->IsThreadSafe());
    auto* gltf = dynamic_cast<OVRAGLTFDocument*>(document);
    ASSERT_NE(gltf, nullptr) << "type information must cross the library boundary";
    int root = 0;
    EXPECT_EQ(gltf->GetSceneRootNode(root), 0);
    EXPECT_EQ(root, -1);
    OVRAUnit unit = OVRAUnitUnknown;
    document->GetUnit(unit);
    EXPECT_EQ(unit, 7);
    // Stays last in the loop, because document and gltf must not be used once the object is gone.
    EXPECT_EQ(document->LowerReference(), 0);  // the host's release destroys it
  }
}

}  // namespace
