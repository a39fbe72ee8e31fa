// Seed inputs that each fuzz target makes in code.
#pragma once
#include <string>
#include <vector>

// Defined by each target: the inputs its corpus starts from.
std::vector<std::string> FuzzSeeds();
