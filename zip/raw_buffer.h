// Room for bytes that are about to be written over at once (formatted text,
// a deflated run): it grows without clearing what it adds, where a
// std::string's resize would zero every byte first, and a run's worth of
// zeroing costs as much as copying it.
#pragma once

#include <cstddef>
#include <memory>

#include "compat/memory.h"

namespace cupolith {

class RawBuffer {
public:
    // Room for at least `bytes` bytes; what the buffer held is lost when it grows.
    char* Room(std::size_t bytes) {
        if (bytes > m_capacity) {
            m_bytes = MakeUninitialisedArray<char>(bytes);
            m_capacity = bytes;
        }
        return m_bytes.get();
    }
    char* data() const { return m_bytes.get(); }

private:
    std::unique_ptr<char[]> m_bytes;
    std::size_t m_capacity = 0;
};

}  // namespace cupolith
