/*
 * Splits a GLB buffer into its JSON document and binary chunk and packs them back, assuming a
 * well-formed file. Helpers find nodes and meshes by name and return a writable reference to one
 * float in the binary chunk. Pack rewrites the first buffer's byteLength from bin, so changes made
 * through FloatAt or to bin's size reach the output.
 */
#include "CGlbFile.h"

#include <cstring>

using Json = nlohmann::json;

CGlbFile CGlbFile::Parse(const std::vector<std::uint8_t>& bytes)
{
    CGlbFile g;
    std::uint32_t jsonLength = 0;
    std::memcpy(&jsonLength, &bytes[12], 4);
    // The JSON data begins after the 12-byte file header and the chunk's own 8-byte length and
    // type, hence offset 20.
    g.json = Json::parse(bytes.begin() + 20, bytes.begin() + 20 + jsonLength);
    const std::size_t bin = 20 + jsonLength;
    std::uint32_t binLength = 0;
    std::memcpy(&binLength, &bytes[bin], 4);
    g.bin.assign(bytes.begin() + static_cast<long>(bin) + 8, bytes.begin() + static_cast<long>(bin + 8 + binLength));
    return g;
}

std::vector<std::uint8_t> CGlbFile::Pack()
{
    json["buffers"][0]["byteLength"] = bin.size();
    std::string text = json.dump();
    // Each chunk is padded to a multiple of 4, the JSON with spaces and the binary with zeros;
    // e.g. a 13-byte text becomes 16.
    text.resize((text.size() + 3) & ~std::size_t(3), ' ');
    std::vector<std::uint8_t> binChunk = bin;
    binChunk.resize((binChunk.size() + 3) & ~std::size_t(3), 0);
    std::vector<std::uint8_t> out(12);
    auto put32 = [&out](std::uint32_t v) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        out.insert(out.end(), p, p + 4);
    };
    put32(static_cast<std::uint32_t>(text.size()));
    put32(0x4E4F534A);
    out.insert(out.end(), text.begin(), text.end());
    put32(static_cast<std::uint32_t>(binChunk.size()));
    put32(0x004E4942);
    out.insert(out.end(), binChunk.begin(), binChunk.end());
    std::memcpy(out.data(), "glTF", 4);
    const std::uint32_t version = 2, total = static_cast<std::uint32_t>(out.size());
    std::memcpy(&out[4], &version, 4);
    std::memcpy(&out[8], &total, 4);
    return out;
}

int CGlbFile::Node(const std::string& name) const
{
    for (std::size_t i = 0; i < json["nodes"].size(); ++i)
        if (json["nodes"][i]["name"] == name)
            return static_cast<int>(i);
    return -1;
}

Json& CGlbFile::MeshOf(const std::string& node) { return json["meshes"][json["nodes"][Node(node)]["mesh"].get<int>()]; }

float& CGlbFile::FloatAt(int accessor, std::size_t i, std::size_t k)
{
    const Json& a = json["accessors"][accessor];
    const Json& v = json["bufferViews"][a["bufferView"].get<int>()];
    const std::size_t components = a["type"] == "VEC3" ? 3 : 2;
    const std::size_t stride = v.contains("byteStride") ? v["byteStride"].get<std::size_t>() : components * 4;
    // E.g. element 2, component 1 of a packed VEC3 view at offset 8 with no accessor offset: 8 + 0
    // + 2·12 + 1·4 = 36.
    const std::size_t at =
        v.value("byteOffset", std::size_t(0)) + a.value("byteOffset", std::size_t(0)) + i * stride + k * 4;
    return *reinterpret_cast<float*>(&bin[at]);
}
