// Reading back what the glTF writer stored: the value of one component of one element of an
// accessor, as a reader takes it (float, 32- and 16-bit integer, signed and unsigned byte data;
// quantised values come back unscaled, as stored).
#pragma once

#include <tiny_gltf.h>

#include <cstdint>
#include <cstring>

namespace towerloom::testing {

inline double accessorComponent(const tinygltf::Model& model, const tinygltf::Accessor& a, size_t k, int c) {
    const tinygltf::BufferView& view = model.bufferViews.at(static_cast<size_t>(a.bufferView));
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    const int count = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
    const size_t stride = view.byteStride != 0 ? view.byteStride : static_cast<size_t>(size * count);
    const unsigned char* at = model.buffers.at(static_cast<size_t>(view.buffer)).data.data() + view.byteOffset +
                              a.byteOffset + k * stride + static_cast<size_t>(c * size);
    switch (a.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float v;
            std::memcpy(&v, at, 4);
            return v;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            std::int16_t v;
            std::memcpy(&v, at, 2);
            return v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t v;
            std::memcpy(&v, at, 2);
            return v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            std::uint32_t v;
            std::memcpy(&v, at, 4);
            return v;
        }
        case TINYGLTF_COMPONENT_TYPE_BYTE: return static_cast<signed char>(*at);
        default: return *at;
    }
}

}  // namespace towerloom::testing
