// A node's extras as one named text.
#include "OVRAGLTFUtilities.h"
#include "utilities/Building.h"

void OVRAGLTFUtilities::AddExtras(std::shared_ptr<importData>& data, int node, std::string value,
                                  std::string name) {
  ovraglTF::Model* model = ovra::utilities::ModelOf(data);
  ovraglTF::Node* target = model ? ovra::utilities::NodeAt(*model, node) : nullptr;
  if (!target) return;
  ovraglTF::Value::Object members;
  members.emplace(std::move(name), ovraglTF::Value(std::move(value)));
  // Replaced as a whole: earlier extras are not merged.
  target->extras = ovraglTF::Value(std::move(members));
}
