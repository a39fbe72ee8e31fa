// What the tool's readers and writers share (tools/common): the buffer they
// fill, the rule for names and the winding of a triangle.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BufferWriter.h"
#include "NodeNames.h"
#include "OVRAGLTFUtilities.h"
#include "Winding.h"

namespace {

using ovra::tool::BufferWriter;

// A model exists from the start but holds nothing, so the first buffer, view or accessor a test
// adds gets index 0.
std::shared_ptr<importData> EmptyData() {
  auto data = std::make_shared<importData>();
  data->model = std::make_shared<ovraglTF::Model>();
  return data;
}

// --- the buffer -----------------------------------------------------------------

// The views name the buffer before it is in the model: it takes the index the
// model's next buffer gets, also behind buffers that were there before.
TEST(BufferWriter, AddsOneBufferWithEveryViewAlignedAtTheEnd) {
  auto data = EmptyData();
  // This buffer takes index 0, so the writer's must land at 1. With an empty model, views that
  // named a fixed 0 would pass unnoticed.
  ovraglTF::Buffer earlier;
  earlier.data = {1, 2, 3};
  OVRAGLTFUtilities::Add(data, earlier);
  BufferWriter writer(data);
  const unsigned char three[3] = {7, 8, 9};
  const float two[2] = {1.5f, -2.0f};
  // The odd length comes first on purpose: the floats that follow cannot start at byte 3 and move
  // up to 4, the next multiple of their size.
  const int first = writer.View(three, sizeof three, TINYGLTF_TARGET_ARRAY_BUFFER);
  const int second = writer.View(two, sizeof two, TINYGLTF_TARGET_ARRAY_BUFFER, 8);
  EXPECT_EQ(data->model->buffers.size(), 1u) << "the buffer waits until it is whole";
  // The buffer joins the model only here, so everything below must be read after this call.
  writer.Finish();

  const ovraglTF::Model& model = *data->model;
  ASSERT_EQ(model.buffers.size(), 2u);
  const std::vector<unsigned char>& bytes = model.buffers[1].data;
  ASSERT_EQ(bytes.size(), 12u);  // three bytes, one of padding, two floats
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 3), std::vector<unsigned char>(three, three + 3));
  EXPECT_EQ(std::memcmp(bytes.data() + 4, two, sizeof two), 0);
  const ovraglTF::BufferView& a = model.bufferViews.at(first);
  const ovraglTF::BufferView& b = model.bufferViews.at(second);
  EXPECT_EQ(a.buffer, 1);
  EXPECT_EQ(b.buffer, 1);
  EXPECT_EQ(a.byteOffset, 0u);
  // The padding byte belongs to neither view: the first ends at 3, the second starts at 4, and 4 +
  // 8 gives the 12 bytes of the buffer.
  EXPECT_EQ(a.byteLength, 3u);
  EXPECT_EQ(b.byteOffset, 4u);
  EXPECT_EQ(b.byteLength, 8u);
  EXPECT_EQ(b.byteStride, 8u);
}

// glTF requires a buffer to be at least one byte long, so finishing without a view must leave the
// model as it was.
TEST(BufferWriter, AddsNoBufferWithoutAView) {
  auto data = EmptyData();
  BufferWriter writer(data);
  writer.Finish();
  EXPECT_TRUE(data->model->buffers.empty());
}

// 65535 is the primitive restart value: 16-bit indices serve up to 65535
// vertices, whose largest index is 65534.
struct IndexCase {
  // The count of vertices, not the largest index, which is one less.
  size_t vertices;
  int componentType;
  // Length of the view for the three indices of the test: 3 * 2 = 6 or 3 * 4 = 12.
  size_t bytes;
};

class IndexWidth : public ::testing::TestWithParam<IndexCase> {};

TEST_P(IndexWidth, IsSixteenBitsWhereEveryIndexFits) {
  auto data = EmptyData();
  BufferWriter writer(data);
  // The largest index the vertex count allows stands second, between two small ones, so that a
  // value cut to 16 bits or read at the wrong width shows.
  const std::vector<uint32_t> indices = {0, uint32_t(GetParam().vertices - 1), 1};
  const int accessor = writer.Indices(indices, GetParam().vertices);
  writer.Finish();
  const ovraglTF::Model& model = *data->model;
  const ovraglTF::Accessor& record = model.accessors.at(accessor);
  EXPECT_EQ(record.componentType, GetParam().componentType);
  EXPECT_EQ(record.count, 3u);
  const ovraglTF::BufferView& view = model.bufferViews.at(record.bufferView);
  EXPECT_EQ(view.target, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
  ASSERT_EQ(view.byteLength, GetParam().bytes);
  const unsigned char* stored = model.buffers.at(view.buffer).data.data() + view.byteOffset;
  uint32_t largest = 0;
  // The view's length tells the width: with 6 bytes the second index starts at byte 2, with 12 at
  // byte 4. The bytes are copied out because the stored address need not be aligned for the
  // integer type.
  if (GetParam().bytes == 6) {
    uint16_t value;
    std::memcpy(&value, stored + 2, 2);
    largest = value;
  } else {
    std::memcpy(&largest, stored + 4, 4);
  }
  EXPECT_EQ(largest, indices[1]);
}

INSTANTIATE_TEST_SUITE_P(Vertices, IndexWidth,
                         ::testing::Values(IndexCase{65535, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, 6},
                                           IndexCase{65536, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, 12}),
                         [](const auto& info) { return std::to_string(info.param.vertices); });

// --- names ------------------------------------------------------------------------

struct NameCase {
  // Becomes the test's name, so it may hold only letters, digits and underscores, which the text
  // itself often does not.
  const char* label;
  std::string text;
  std::string name;
};

class Names : public ::testing::TestWithParam<NameCase> {};

// The fallback is passed in each case but may appear only for the empty text.
TEST_P(Names, KeepUtf8AndReadOtherBytesAsLatin1) {
  EXPECT_EQ(ovra::tool::ValidName(GetParam().text, "fallback"), GetParam().name);
}

// Read as Latin-1, a byte from 0x80 up becomes two UTF-8 bytes: E4 turns into C3 A4. In the mixed
// case C3, BC and FC become C3 83, C2 BC and C3 BC. Texts with a NUL give their length, since a
// plain literal would end there.
INSTANTIATE_TEST_SUITE_P(
    Table, Names,
    ::testing::Values(NameCase{"Ascii", "part 7", "part 7"},
                      NameCase{"Utf8", "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC", "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC"},
                      NameCase{"Latin1", "Geh\xE4use", "Geh\xC3\xA4use"},
                      // One byte that is no UTF-8 makes the whole text Latin-1.
                      NameCase{"MixedIsLatin1", "\xC3\xBC \xFC", "\xC3\x83\xC2\xBC \xC3\xBC"},
                      NameCase{"NulKept", std::string("a\0\xC3\xBC", 4), std::string("a\0\xC3\xBC", 4)},
                      NameCase{"NulThenLatin1", std::string("a\0\xFC", 3), std::string("a\0\xC3\xBC", 4)},
                      NameCase{"EmptyFallsBack", "", "fallback"}),
    [](const auto& info) { return std::string(info.param.label); });

// Only the folder and the last extension go, so "part" stays in the first name.
TEST(FileNodeName, IsTheStemAsAValidName) {
  EXPECT_EQ(ovra::tool::FileNodeName("dir/Geh\xE4use.part.stl"), "Geh\xC3\xA4use.part");
  EXPECT_EQ(ovra::tool::FileNodeName("dir/model.stl"), "model");
}

// --- winding ----------------------------------------------------------------------

TEST(Winding, PointsWhereTheCornersRunCounterClockwiseWithTwiceTheArea) {
  // The edges from the first corner are (2, 0, 0) and (0, 3, 0). Their cross product is (0, 0, 6),
  // twice the area of 3. Swapping the last two corners flips its sign, and two equal corners give
  // zero. Such small whole numbers are exact, so plain equality will do.
  const float a[3] = {0, 0, 0}, b[3] = {2, 0, 0}, c[3] = {0, 3, 0};
  const std::array<double, 3> up = ovra::tool::WindingNormal(a, b, c);
  EXPECT_EQ(up, (std::array<double, 3>{0, 0, 6}));
  const std::array<double, 3> down = ovra::tool::WindingNormal(a, c, b);
  EXPECT_EQ(down, (std::array<double, 3>{0, 0, -6}));
  EXPECT_EQ(ovra::tool::WindingNormal(a, b, b), (std::array<double, 3>{0, 0, 0}));
}

}  // namespace
