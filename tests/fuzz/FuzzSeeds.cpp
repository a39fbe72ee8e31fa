// Writes the target's seeds into the folder named by OVRA_FUZZ_SEEDS before
// libFuzzer reads its corpus folders, so no binary seed file is committed.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* folder = std::getenv("OVRA_FUZZ_SEEDS");
  if (!folder) return 0;
  std::filesystem::create_directories(folder);
  int number = 0;
  for (const std::string& seed : FuzzSeeds()) {
    std::ofstream out(std::filesystem::path(folder) / ("seed-" + std::to_string(number++)), std::ios::binary);
    out << seed;
  }
  return 0;
}
