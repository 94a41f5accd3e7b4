// Deflate for text that repeats one shape, element after element: the 3MF
// model's vertex and triangle lists, where each element is the same fixed
// text around its numbers. A general deflater hashes every position to find
// its matches; here the caller marks where each element's parts begin, and
// a part is matched only against the same part of the few elements before
// it. That finds the same repeats (the fixed text, and the digits a number
// shares with its neighbours') for a fraction of the work.
//
// The output is a run as RunDeflater makes one: raw deflate, no history of
// any run before it, ending on a byte boundary with a sync flush (an empty
// stored block) and without the final block, so that it joins other runs
// into one stream. It never takes more than DeflatedBound(text.size(), 1):
// a run that would not shrink is stored.
//
// The codes are those of the run's first elements, so a run should be of
// one kind of element. Marks are hints only: whatever they are, the output
// inflates to `text`; they should rise, `stride` to an element (at least 1,
// or std::logic_error).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "zip/raw_buffer.h"
#include "zip/zip_stream.h"

namespace cupolith {

class ElementDeflater {
public:
    // Deflates `text` as a run; its bytes are the deflater's own until its
    // next run.
    RunDeflater::Deflated Deflate(std::string_view text, std::span<const std::uint32_t> marks, std::size_t stride);

private:
    // A match found in the run's first elements: where it starts, its
    // length, its distance.
    struct Match {
        std::uint32_t at;
        std::uint16_t length;
        std::uint16_t distance;
    };

    std::vector<Match> m_matches;
    RawBuffer m_out;
};

}  // namespace cupolith
