// Helpers that the model-building utilities share.
#pragma once
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "OVRAGLTFImportData.h"
#include "OVRAGLTFModel.h"

namespace ovra::utilities {

// The model that `data` fills, or null when there is none.
inline ovraglTF::Model* ModelOf(const std::shared_ptr<importData>& data) {
  return data ? data->model.get() : nullptr;
}

inline bool NamesNode(const ovraglTF::Model& model, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < model.nodes.size();
}

// The node at `index`, or null when the index names none. The pointer is good
// until the next node is appended.
inline ovraglTF::Node* NodeAt(ovraglTF::Model& model, int index) {
  return NamesNode(model, index) ? &model.nodes[static_cast<std::size_t>(index)] : nullptr;
}

// Whether `n` more records of a kind can get indices: a count may not pass the
// largest int, since a signed overflow has no defined result.
inline bool HasRoom(int count, std::size_t n) {
  constexpr int largest = std::numeric_limits<int>::max();
  return n <= static_cast<std::size_t>(largest) && count <= largest - static_cast<int>(n);
}

// The index of the next record of a kind: the count's value. The count
// advances by one.
inline std::optional<int> TakeIndex(int& count) {
  if (!HasRoom(count, 1)) return std::nullopt;
  return count++;
}

struct Unprepared {
  void operator()(ovraglTF::Model&, int) const {}
};

// The steps every Add shares: the kind's count gives the index, `prepare`
// settles the record (and any node) with it, then the record is moved to the
// end of its list. Nothing happens without a model or an index to hand out.
template <class Owner, class Record, class Prepare = Unprepared>
std::optional<int> Append(std::shared_ptr<importData>& data, int importData::*count,
                          std::vector<Record> Owner::*list, Record& record, Prepare prepare = {}) {
  ovraglTF::Model* model = ModelOf(data);
  if (!model) return std::nullopt;
  std::optional<int> index = TakeIndex((*data).*count);
  if (!index) return std::nullopt;
  prepare(*model, *index);
  ((*model).*list).push_back(std::move(record));
  return index;
}

}  // namespace ovra::utilities
