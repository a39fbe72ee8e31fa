/*
 * Plans a batch before anything is converted: inputs become pairs of an input and the output it is
 * written to. Folders are walked for files FormatOf knows, other inputs are taken as they stand,
 * and the output names are then compared. Whether a name is contested depends on all inputs, so
 * the claims are complete before the first item is made.
 */
#include "BatchPlan.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "Failure.h"
#include "Formats.h"
#include "Preflight.h"
#include "Usage.h"

namespace ovra::tool {
namespace {

namespace fs = std::filesystem;

// An input file and the folder under OUTDIR it is written into.
struct Found {
  fs::path file, folder;
};

template <class Iterator>
std::vector<Found> Walk(const fs::path& folder) {
  std::vector<Found> files;
  std::error_code ec, ignored;
  // An error ends the loop instead of throwing from the iterator, and the check after it turns the
  // error into a Failure, so a partly read folder is not planned as a whole one.
  for (auto entry = Iterator(folder, ec); !ec && entry != Iterator(); entry.increment(ec)) {
    // An entry whose type cannot be queried is skipped; `ignored` keeps its error from ending the
    // walk.
    if (entry->is_regular_file(ignored) && FormatOf(entry->path().string()))
      files.push_back({entry->path(), entry->path().parent_path().lexically_relative(folder)});
  }
  if (ec) throw Failure(folder.string(), "cannot read the folder: " + SystemReason(ec.value()));
  return files;
}

std::vector<Found> FolderInputs(const std::string& folder, bool recursive) {
  std::vector<Found> files =
      recursive ? Walk<fs::recursive_directory_iterator>(folder) : Walk<fs::directory_iterator>(folder);
  if (files.empty()) throw Usage(folder + ": the folder holds no file ovra-gltf reads", "convert");
  // Directory iteration has no set order; sorting makes the plan repeatable.
  std::sort(files.begin(), files.end(), [](const Found& a, const Found& b) { return a.file < b.file; });
  return files;
}

std::string OutputOf(const ConvertCommand& command, const Found& found, bool keepExtension) {
  const fs::path name = keepExtension ? found.file.filename() : found.file.stem();
  // The extension is appended, not replaced: X.v2.stp becomes X.v2.glb. Normalizing drops the "."
  // that files directly in the folder carry, so that equal outputs compare equal.
  return (fs::path(command.folder) / found.folder / name).lexically_normal().string() + command.extension;
}

}  // namespace

std::vector<BatchItem> PlanBatch(const ConvertCommand& command, std::vector<std::string>& notes) {
  std::vector<Found> found;
  for (const std::string& input : command.inputs) {
    std::error_code ec;
    // A missing path counts as a file and stays in the plan.
    if (!fs::is_directory(input, ec)) {
      found.push_back({input, ""});
      continue;
    }
    const std::vector<Found> files = FolderInputs(input, command.recursive);
    found.insert(found.end(), files.begin(), files.end());
  }
  std::map<std::string, std::vector<size_t>> claims;  // output -> the inputs that would write it
  for (size_t i = 0; i < found.size(); ++i) claims[OutputOf(command, found[i], false)].push_back(i);
  std::vector<BatchItem> items;
  std::map<std::string, std::string> writers;  // output -> the input writing it
  for (const Found& file : found) {
    const std::string plain = OutputOf(command, file, false);
    const std::string output = claims[plain].size() > 1 ? OutputOf(command, file, true) : plain;
    // The same name with the same extension, from two folders: nothing tells them apart.
    const auto [at, added] = writers.emplace(output, file.file.string());
    // This also catches a file given twice, and a lengthened name that meets a plain one: X.stp,
    // X.igs and X.stp.stl would make X.stp.glb twice.
    if (!added) throw Usage(at->second + " and " + file.file.string() + " would both write " + plain, "convert");
    items.push_back({file.file.string(), output});
  }
  for (const auto& [output, inputs] : claims) {
    if (inputs.size() < 2) continue;
    std::string names, outputs;
    for (size_t i : inputs) {
      names += (names.empty() ? "" : ", ") + found[i].file.string();
      outputs += (outputs.empty() ? "" : ", ") + OutputOf(command, found[i], true);
    }
    notes.push_back(names + " would each write " + output + "; they keep their extensions: " + outputs);
  }
  return items;
}

}  // namespace ovra::tool
