#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

// A .glb taken apart for tests that change a glTF file: its JSON and its
// binary chunk, put together again by Pack.
struct CGlbFile {
    nlohmann::json json;
    std::vector<std::uint8_t> bin;

    static CGlbFile Parse(const std::vector<std::uint8_t>& bytes);
    std::vector<std::uint8_t> Pack();
    // The index of the node of that name; -1 when none.
    int Node(const std::string& name) const;
    // The mesh of the node of that name.
    nlohmann::json& MeshOf(const std::string& node);
    // Component k of element i of an accessor of floats.
    float& FloatAt(int accessor, std::size_t i, std::size_t k);
};
