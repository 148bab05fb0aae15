// tinygltf is a single header: its implementation is compiled here once.
// The stb image reader and writer it uses come from the system's stb
// library.
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
