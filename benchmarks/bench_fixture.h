#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace pylo::bench {

// The bytes of benchmarks/fixtures/<name>; a benchmark without its fixture measures nothing, so
// a missing file ends the program.
inline std::string readFixture(const char *name) {
    const std::string path = std::string(PYLO_SOURCE_DIR) + "/benchmarks/fixtures/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(1);
    }
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace pylo::bench
