// The hostile inputs kept beside the repository (../shared/fixtures/hostile): files that readers once accepted, crashed on or
// mishandled.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kadrix::test {

inline std::filesystem::path hostileFixture(const std::string& name) {
    return std::filesystem::path(KADRIX_HOSTILE_FIXTURES) / name;
}

// The whole file, NUL bytes included.
inline std::string hostileBytes(const std::string& name) {
    std::ifstream in(hostileFixture(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace kadrix::test
