// Writes the STL fixtures of the external checks into a folder, with a list
// of each file's name, mesh count and triangle count.
#include <fstream>
#include <iostream>

#include "StlFixtures.h"

// Encodes a cube, a tetrahedron and a sphere as ASCII and binary STL, with and without normals,
// and writes each result to the folder named by the one argument. Triangle counts in the list come
// from the shapes in memory, not from the files, so a checker can compare a converter's result
// with them.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_stl_fixtures FOLDER\n";
    return 2;
  }
  const std::string dir = argv[1];
  const auto cube = ovratest::Cube(10), tetra = ovratest::Tetrahedron(), sphere = ovratest::Sphere(12, 24);
  const struct {
    const char* name;
    std::string bytes;
    size_t triangles;
    // One solid is one mesh; "two-solids" joins two ASCII texts and so states 2.
    int meshes = 1;
  } files[] = {
      {"ascii-normals", ovratest::AsciiStl(cube, true), cube.size()},
      {"ascii-zero-normals", ovratest::AsciiStl(sphere, false), sphere.size()},
      {"binary-normals", ovratest::BinaryStl(sphere, true), sphere.size()},
      {"binary-zero-normals", ovratest::BinaryStl(tetra, false, "solid tetrahedron"), tetra.size()},
      {"two-solids", ovratest::AsciiStl(cube, true, "block") + ovratest::AsciiStl(sphere, false, "ball"),
       cube.size() + sphere.size(), 2},
  };
  std::ofstream list(dir + "/fixtures.txt");
  for (const auto& file : files) {
    std::ofstream(dir + "/" + file.name + ".stl", std::ios::binary) << file.bytes;
    list << file.name << " " << file.meshes << " " << file.triangles << "\n";
  }
  return list ? 0 : 1;
}
