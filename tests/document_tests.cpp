// The document object: its state, accessors and small operations.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "OVRAGLTFDocument.h"
#include "OVRAGLTFEntryPoints.h"
#include "TestSupport.h"

namespace {

using ovratest::HostDocument;

TEST(Document, NewDocumentState) {
  HostDocument doc;
  ASSERT_NE(doc.get(), nullptr);
  OVRAString type;
  EXPECT_EQ(doc->GetType(type), 0);
  EXPECT_EQ(type, OVRAString(L"GLTF"));
  // Starts at 0 so that the -1 below can only have been written by the getter; -1 is what a
  // document reports until a root node is set.
  int root = 0;
  EXPECT_EQ(doc->GetSceneRootNode(root), 0);
  EXPECT_EQ(root, -1);
  OVRAUnit unit = OVRAUnitUnknown;
  doc->GetUnit(unit);
  EXPECT_EQ(unit, 7);
  EXPECT_TRUE(doc->IsThreadSafe());

  // The pointer starts out holding an object, so the null check shows that the getter overwrites
  // its argument even when the document has nothing to give.
  auto data = std::make_shared<importData>();
  EXPECT_EQ(doc->GetImportData(data), 0);
  EXPECT_EQ(data, nullptr) << "a new document has no import data";
  auto material = std::make_shared<ovraglTF::Material>();
  EXPECT_EQ(doc->GetCurrentParentMaterial(material), 0);
  EXPECT_EQ(material, nullptr);
}

TEST(Document, SmallOperationsSucceedAndChangeNothing) {
  HostDocument doc;
  // Three rounds show that both calls can be repeated on one document, in alternation, and still
  // return 0.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(doc->Initialize(), 0);
    EXPECT_EQ(doc->DoLoad(), 0);
  }
  int root = 0;
  doc->GetSceneRootNode(root);
  EXPECT_EQ(root, -1);
}

TEST(Document, AccessorsShareTheCallersObjectsForTheDocumentsLife) {
  auto data = std::make_shared<importData>();
  auto material = std::make_shared<ovraglTF::Material>();
  {
    HostDocument doc;
    EXPECT_EQ(doc->SetImportData(data), 0);
    EXPECT_EQ(doc->SetCurrentParentMaterial(material), 0);
    // One reference is the test's own and the other the document's: the setter shares the object
    // and does not copy it.
    EXPECT_EQ(data.use_count(), 2);
    EXPECT_EQ(material.use_count(), 2);

    std::shared_ptr<importData> got = std::make_shared<importData>();
    // A weak pointer watches the placeholder without keeping it alive, so it expires once the
    // getter overwrites the only owner.
    std::weak_ptr<importData> replaced = got;
    EXPECT_EQ(doc->GetImportData(got), 0);
    EXPECT_EQ(got, data);
    EXPECT_TRUE(replaced.expired()) << "what the caller's pointer held is released";
    std::shared_ptr<ovraglTF::Material> gotMaterial;
    EXPECT_EQ(doc->GetCurrentParentMaterial(gotMaterial), 0);
    EXPECT_EQ(gotMaterial, material);
    // The fetched pointers are owners too. With them the count would be 3, so they are dropped
    // before the counts below are read.
    got.reset();
    gotMaterial.reset();

    std::shared_ptr<importData> none;
    doc->SetImportData(none);
    EXPECT_EQ(data.use_count(), 1) << "setting replaces the previous reference";
    doc->SetImportData(data);
    EXPECT_EQ(data.use_count(), 2);
  }
  EXPECT_EQ(data.use_count(), 1) << "the host's release drops the document's references";
  EXPECT_EQ(material.use_count(), 1);
}

TEST(Document, VirtualDestructorReleasesReferences) {
  auto data = std::make_shared<importData>();
  OVRADocument* made = nullptr;
  ASSERT_EQ(OVRAGLTFCreateWriteDocument(made), 0);
  // The factory hands out the base type, while the setter is reached through the derived class.
  dynamic_cast<OVRAGLTFDocument*>(made)->SetImportData(data);
  EXPECT_EQ(data.use_count(), 2);
  // Deleting through the base pointer runs the derived destructor only if the base's is virtual;
  // the count falling from 2 to 1 shows that the members were destroyed.
  delete made;
  EXPECT_EQ(data.use_count(), 1);
}

TEST(Document, BoundingBoxIsKeptExactlyAsGiven) {
  HostDocument doc;
  double first[3] = {7, 8, 9}, second[3] = {-1, -2, -3};
  EXPECT_EQ(doc->DoGetBoundingBox(first, second), 0);
  EXPECT_EQ(first[0], 7);
  EXPECT_EQ(first[2], 9);
  EXPECT_EQ(second[1], -2) << "nothing written before a box is set";

  const double lo[3] = {5, -1, 2}, hi[3] = {1, 4, -0.0};  // not ordered into corners
  EXPECT_EQ(doc->SetBoundingBox(lo, hi), 0);
  EXPECT_EQ(doc->DoGetBoundingBox(first, second), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(first[i], lo[i]);
    EXPECT_EQ(second[i], hi[i]);
  }
  // Negative zero compares equal to zero, so the loop above cannot tell them apart; only the sign
  // bit shows that the value was kept unchanged.
  EXPECT_TRUE(std::signbit(second[2]));

  const double lo2[3] = {0, 0, 0}, hi2[3] = {10, 20, 30};
  doc->SetBoundingBox(lo2, hi2);
  doc->DoGetBoundingBox(first, second);
  EXPECT_EQ(first[0], 0);
  EXPECT_EQ(second[2], 30) << "a second box replaces the first completely";
}

TEST(Document, SceneRootNodeTakesAnyValue) {
  HostDocument doc;
  // The document holds no model here, and -7 is neither a valid index nor the unset value -1, yet
  // it comes back unchanged: the setter does no range check.
  EXPECT_EQ(doc->SetSceneRootNode(-7), 0);
  int root = 0;
  EXPECT_EQ(doc->GetSceneRootNode(root), 0);
  EXPECT_EQ(root, -7);
}

}  // namespace
