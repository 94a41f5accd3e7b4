// TinyGLTF's code for the web edition, from its single header; its
// settings (no images) are the target's, so every user sees them.
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
