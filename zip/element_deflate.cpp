// Hand-written, not a library's: no deflater takes matches found by its
// caller, and finding them is what the general ones spend their time on.
// Measured on the model of a million cells (300 MB of XML), one core:
// igzip's level 1 deflated it at some 375 MB/s to 5.1 : 1, this at some
// 475 MB/s to 6.35 : 1. The format is RFC 1951's; the tests inflate every
// kind of run with zlib.
#include "zip/element_deflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "zip/run_crc.h"

namespace cupolith {

namespace {

// How many elements back a part looks for its match. On the million cells:
// two gave 5.4 : 1, three 6.35 : 1, four 6.4 : 1 some 15% slower.
constexpr std::size_t kCandidates = 3;
// Elements whose symbols set the run's codes (an eighth of the 3MF's).
constexpr std::size_t kSampleElements = 512;
// The most a dynamic block's header takes: 17 bits, 19 code lengths of 3,
// and each of 316 code lengths with the most extra bits, 7 + 7.
constexpr std::size_t kMostHeaderBytes = (17 + 19 * 3 + 316 * 14 + 7) / 8;
constexpr std::size_t kShortestMatch = 3;
constexpr std::size_t kLongestMatch = 258;
constexpr std::size_t kWindow = 32768;

constexpr int kLiteralSymbols = 286;  // 256 bytes, the block's end, 29 lengths
constexpr int kDistanceSymbols = 30;
constexpr int kEndOfBlock = 256;
constexpr int kLongestCode = 15;
constexpr int kLongestLengthCode = 7;  // the code lengths' own code

// Deflate's length and distance codes: each code's least value and the
// extra bits that follow it.
constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                       31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistanceBase = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                                         33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                                         1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order the code lengths' own code lengths are written in.
constexpr std::array<std::uint8_t, 19> kLengthCodeOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};

// A match length's code (0 to 28), by length.
constexpr std::array<std::uint8_t, kLongestMatch + 1> MakeLengthCodes() {
    std::array<std::uint8_t, kLongestMatch + 1> codes{};
    for (std::size_t code = 0; code < kLengthBase.size(); ++code)
        for (std::size_t length = kLengthBase[code]; length <= kLongestMatch; ++length)
            codes[length] = static_cast<std::uint8_t>(code);
    return codes;
}
constexpr std::array<std::uint8_t, kLongestMatch + 1> kLengthCode = MakeLengthCodes();

// A distance's code (0 to 29): two codes for each power of two past 4.
int DistanceCode(std::uint32_t distance) {
    const std::uint32_t x = distance - 1;
    if (x < 4) return static_cast<int>(x);
    const int bit = 31 - __builtin_clz(x);
    return 2 * bit + static_cast<int>((x >> (bit - 1)) & 1);
}

// A symbol's code and extra bits, as BitWriter puts them.
struct Bits {
    std::uint32_t bits;
    std::uint32_t count;
};

// Bits in the order deflate reads them, least significant first. Put()
// only gathers; Flush() stores whole bytes with one 8-byte write, so the
// buffer needs 8 bytes of room past the last byte.
class BitWriter {
public:
    explicit BitWriter(char* out) : m_out(out) {}

    // Preconditions: no more than 56 bits gathered since the last Flush(),
    // and `bits` has no bit at or past `count`.
    void Put(std::uint64_t bits, unsigned count) {
        m_bits |= bits << m_filled;
        m_filled += count;
    }
    void Put(Bits bits) { Put(bits.bits, bits.count); }
    void Flush() {
        std::uint64_t word = m_bits;
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        std::memcpy(m_out, &word, 8);
        m_out += m_filled / 8;
        m_bits >>= m_filled & ~7u;
        m_filled &= 7;
    }
    void AlignToByte() {
        Flush();
        if (m_filled > 0) Put(0, 8 - m_filled);
        Flush();
    }
    void Bytes(const char* bytes, std::size_t count) {
        if (count > 0) std::memcpy(m_out, bytes, count);
        m_out += count;
    }
    // The end once flushed and aligned.
    char* end() const { return m_out; }

private:
    char* m_out;
    std::uint64_t m_bits = 0;
    unsigned m_filled = 0;
};

// A prefix code: each symbol's length, and its code with the bits reversed
// for BitWriter.
struct PrefixCode {
    std::vector<std::uint8_t> lengths;
    std::vector<std::uint16_t> codes;
};

// Depths of a Huffman tree for the nonzero `weights`, by the two-queue
// method on the leaves sorted by weight.
std::vector<std::uint8_t> HuffmanDepths(std::span<const std::uint64_t> weights) {
    std::vector<std::size_t> leaves;
    for (std::size_t s = 0; s < weights.size(); ++s)
        if (weights[s] > 0) leaves.push_back(s);
    std::stable_sort(leaves.begin(), leaves.end(),
                     [&weights](std::size_t a, std::size_t b) { return weights[a] < weights[b]; });
    const std::size_t n = leaves.size();
    // Nodes 0..n-1 are the leaves in order, n.. the joins in the order made.
    std::vector<std::uint64_t> weight(2 * n - 1);
    std::vector<std::size_t> parent(2 * n - 1, 0);
    for (std::size_t k = 0; k < n; ++k) weight[k] = weights[leaves[k]];
    std::size_t nextLeaf = 0, nextJoin = n;
    const auto takeLightest = [&](std::size_t made) {
        if (nextLeaf < n && (nextJoin >= made || weight[nextLeaf] <= weight[nextJoin])) return nextLeaf++;
        return nextJoin++;
    };
    for (std::size_t made = n; made < 2 * n - 1; ++made) {
        const std::size_t a = takeLightest(made);
        const std::size_t b = takeLightest(made);
        weight[made] = weight[a] + weight[b];
        parent[a] = parent[b] = made;
    }
    std::vector<std::uint8_t> nodeDepth(2 * n - 1, 0);
    for (std::size_t k = 2 * n - 1; k-- > 0;)
        if (k != 2 * n - 2) nodeDepth[k] = static_cast<std::uint8_t>(std::min(nodeDepth[parent[k]] + 1, 255));
    std::vector<std::uint8_t> depths(weights.size(), 0);
    for (std::size_t k = 0; k < n; ++k) depths[leaves[k]] = nodeDepth[k];
    return depths;
}

// A code of at most `longest` bits for symbols counted `frequencies` times.
// A symbol never counted gets none, but at least two symbols get one: a
// code of one symbol or none is one inflaters refuse.
PrefixCode MakeCode(std::span<const std::uint32_t> frequencies, int longest) {
    std::vector<std::uint64_t> weights(frequencies.begin(), frequencies.end());
    for (std::size_t s = 0; std::count_if(weights.begin(), weights.end(), [](auto w) { return w > 0; }) < 2; ++s)
        if (weights[s] == 0) weights[s] = 1;
    PrefixCode code;
    // Too deep a tree is flattened by halving the weights: each halving
    // brings them nearer equal, where the depth is the least.
    for (;;) {
        code.lengths = HuffmanDepths(weights);
        if (*std::max_element(code.lengths.begin(), code.lengths.end()) <= longest) break;
        for (std::uint64_t& w : weights)
            if (w > 0) w = (w >> 1) | 1;
    }
    // The canonical codes (RFC 1951, 3.2.2), reversed.
    std::array<std::uint16_t, kLongestCode + 2> count{}, next{};
    for (const std::uint8_t length : code.lengths) ++count[length];
    count[0] = 0;
    for (int bits = 1, start = 0; bits <= kLongestCode; ++bits) {
        start = (start + count[bits - 1]) << 1;
        next[bits] = static_cast<std::uint16_t>(start);
    }
    code.codes.assign(code.lengths.size(), 0);
    for (std::size_t s = 0; s < code.lengths.size(); ++s) {
        const int length = code.lengths[s];
        if (length == 0) continue;
        const std::uint32_t c = next[length]++;
        std::uint32_t reversed = 0;
        for (int b = 0; b < length; ++b) reversed |= ((c >> b) & 1) << (length - 1 - b);
        code.codes[s] = static_cast<std::uint16_t>(reversed);
    }
    return code;
}

// The code lengths of both codes as deflate's header sends them: runs of a
// length repeated (16) and of zeros (17, 18) shortened.
struct LengthSymbol {
    std::uint8_t symbol;
    std::uint8_t extra;  // the repeat count's extra bits' value
};
constexpr std::array<std::uint8_t, 19> kLengthSymbolExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                 0, 0, 0, 0, 0, 0, 2, 3, 7};

std::vector<LengthSymbol> RunLengths(const std::vector<std::uint8_t>& lengths) {
    std::vector<LengthSymbol> symbols;
    for (std::size_t k = 0; k < lengths.size();) {
        const std::uint8_t length = lengths[k];
        std::size_t run = 1;
        while (k + run < lengths.size() && lengths[k + run] == length) ++run;
        k += run;
        if (length == 0) {
            for (; run >= 11; run -= std::min<std::size_t>(run, 138))
                symbols.push_back({18, static_cast<std::uint8_t>(std::min<std::size_t>(run, 138) - 11)});
            if (run >= 3) {
                symbols.push_back({17, static_cast<std::uint8_t>(run - 3)});
                run = 0;
            }
        } else {
            symbols.push_back({length, 0});
            for (--run; run >= 3; run -= std::min<std::size_t>(run, 6))
                symbols.push_back({16, static_cast<std::uint8_t>(std::min<std::size_t>(run, 6) - 3)});
        }
        for (; run > 0; --run) symbols.push_back({length, 0});
    }
    return symbols;
}

std::uint64_t Load8(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// Length of the common start of `a` and `b`, at most `most`; both have
// `most` bytes to read.
[[gnu::always_inline]] inline std::size_t CommonLength(const char* a, const char* b, std::size_t most) {
    std::size_t k = 0;
    for (; k + 8 <= most; k += 8)
        if (const std::uint64_t x = Load8(a + k) ^ Load8(b + k); x != 0)
            return k + static_cast<std::size_t>(std::countr_zero(x)) / 8;
    while (k < most && a[k] == b[k]) ++k;
    return k;
}

// Where a part's match is looked for: its first 32 bytes, loaded once for
// every candidate. Most matches here end within them (the fixed text and a
// number's shared digits), and one compare of each candidate finds where.
// Precondition: 32 bytes to read at `at` and at every candidate.
class MatchProbe {
public:
    explicit MatchProbe(const char* at) : m_at(at) {
#if defined(__SSE2__)
        m_low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        m_high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16));
#endif
    }

    // As CommonLength(from, at, most).
    std::size_t CommonLength(const char* from, std::size_t most) const {
#if defined(__SSE2__)
        const auto sameBytes = [](const char* bytes, __m128i with) {
            const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
            return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(loaded, with)));
        };
        const std::uint32_t same = sameBytes(from, m_low) | sameBytes(from + 16, m_high) << 16;
        if (same != 0xFFFFFFFFu) [[likely]]
            return std::min<std::size_t>(static_cast<std::size_t>(std::countr_one(same)), most);
        if (most <= 32) return most;
        return 32 + cupolith::CommonLength(from + 32, m_at + 32, most - 32);
#else
        return cupolith::CommonLength(from, m_at, most);
#endif
    }

private:
    const char* m_at;
#if defined(__SSE2__)
    __m128i m_low, m_high;
#endif
};

// The header of a dynamic block for the two codes.
void DynamicHeader(const PrefixCode& literals, const PrefixCode& distances, BitWriter& out) {
    std::size_t literalCount = kLiteralSymbols, distanceCount = kDistanceSymbols;
    while (literalCount > 257 && literals.lengths[literalCount - 1] == 0) --literalCount;
    while (distanceCount > 1 && distances.lengths[distanceCount - 1] == 0) --distanceCount;
    std::vector<std::uint8_t> lengths(literals.lengths.begin(), literals.lengths.begin() + literalCount);
    lengths.insert(lengths.end(), distances.lengths.begin(), distances.lengths.begin() + distanceCount);
    const std::vector<LengthSymbol> symbols = RunLengths(lengths);
    std::array<std::uint32_t, 19> frequencies{};
    for (const LengthSymbol& s : symbols) ++frequencies[s.symbol];
    const PrefixCode lengthCode = MakeCode(frequencies, kLongestLengthCode);
    std::size_t sent = 19;
    while (sent > 4 && lengthCode.lengths[kLengthCodeOrder[sent - 1]] == 0) --sent;

    out.Put(0, 1);  // not the final block
    out.Put(2, 2);  // dynamic codes
    out.Put(literalCount - 257, 5);
    out.Put(distanceCount - 1, 5);
    out.Put(sent - 4, 4);
    out.Flush();
    for (std::size_t k = 0; k < sent; ++k) {
        out.Put(lengthCode.lengths[kLengthCodeOrder[k]], 3);
        out.Flush();
    }
    for (const LengthSymbol& s : symbols) {
        out.Put(lengthCode.codes[s.symbol], lengthCode.lengths[s.symbol]);
        out.Put(s.extra, kLengthSymbolExtraBits[s.symbol]);
        out.Flush();
    }
}

constexpr std::size_t kStoredMost = 65535;
constexpr std::size_t kStoredHeader = 5;  // the block's 3 bits padded, its length and the length's complement
// The empty stored block a sync flush ends with: 3 bits, padding and 4 bytes.
constexpr std::size_t kSyncFlushMost = 5;

std::size_t StoredBytes(std::size_t raw) { return raw + (raw + kStoredMost - 1) / kStoredMost * kStoredHeader; }

void StoredBlock(BitWriter& out, const char* bytes, std::size_t count) {
    out.Put(0, 3);  // not final, stored
    out.AlignToByte();
    out.Put(count, 16);
    out.Put(count ^ 0xFFFF, 16);
    out.Flush();
    out.Bytes(bytes, count);
}

// Each literal's, length's and near distance's code and extra bits, looked
// up at once: a match then takes two puts.
class SymbolBits {
public:
    SymbolBits(const PrefixCode& literals, const PrefixCode& distances) : m_distanceCode(distances) {
        for (int byte = 0; byte < 256; ++byte) m_literals[byte] = {literals.codes[byte], literals.lengths[byte]};
        for (std::size_t length = kShortestMatch; length <= kLongestMatch; ++length) {
            const int code = kLengthCode[length];
            const unsigned bits = literals.lengths[257 + code];
            m_lengths[length] = {literals.codes[257 + code] | static_cast<std::uint32_t>(length - kLengthBase[code])
                                                                  << bits,
                                 bits + kLengthExtra[code]};
        }
        for (std::size_t distance = 1; distance < m_near.size(); ++distance) m_near[distance] = Far(distance);
    }
    Bits Literal(std::uint8_t byte) const { return m_literals[byte]; }
    Bits Length(std::size_t length) const { return m_lengths[length]; }
    Bits Distance(std::size_t distance) const { return distance < m_near.size() ? m_near[distance] : Far(distance); }

private:
    Bits Far(std::size_t distance) const {
        const int code = DistanceCode(static_cast<std::uint32_t>(distance));
        const unsigned bits = m_distanceCode.lengths[code];
        return {m_distanceCode.codes[code] | static_cast<std::uint32_t>(distance - kDistanceBase[code]) << bits,
                bits + kDistanceExtra[code]};
    }

    const PrefixCode& m_distanceCode;
    std::array<Bits, 256> m_literals;
    std::array<Bits, kLongestMatch + 1> m_lengths{};
    // The elements here are some tens of bytes: their distances are short.
    std::array<Bits, 1024> m_near{};
};

// The run's matches from mark `first` on, and the literals between them,
// in order, from `pos` (where the walk before left off): `literals` gets
// each stretch of bytes no match covers, `match` each match (where it
// starts, its length and its distance). Stops before mark `last`, or at a
// mark past the text; returns the mark it stopped at, and leaves `pos` past
// the last match. The stretch after that is the caller's.
template <class Literals, class MatchFound>
std::size_t WalkMatches(std::string_view text, std::span<const std::uint32_t> marks, std::size_t stride,
                        std::size_t first, std::size_t last, std::size_t& pos, Literals&& literals,
                        MatchFound&& match) {
    const char* const t = text.data();
    const std::uint32_t* const mark = marks.data();
    const std::size_t end = text.size();
    std::size_t i = first;
    for (; i < last && mark[i] < end; ++i) {
        const std::size_t p = mark[i];
        if (p < pos) continue;  // inside the match before
        const std::size_t most = std::min(kLongestMatch, end - p);
        std::size_t best = 0, bestFrom = 0;
        const std::size_t candidates = std::min(kCandidates, i / stride);
        const auto findBest = [&](const auto& commonLength) {
            for (std::size_t j = 1; j <= candidates; ++j) {
                const std::size_t q = mark[i - j * stride];
                if (q >= p) continue;        // marks that do not rise: no match
                if (p - q > kWindow) break;  // and every mark before it
                const std::size_t length = commonLength(q);
                if (length > best) {
                    best = length;
                    bestFrom = q;
                }
            }
        };
        if (end - p >= 32) {
            const MatchProbe probe(t + p);
            findBest([&](std::size_t q) { return probe.CommonLength(t + q, most); });
        } else {
            findBest([&](std::size_t q) { return CommonLength(t + q, t + p, most); });
        }
        if (best < kShortestMatch) continue;
        literals(t + pos, t + p);
        match(p, best, p - bestFrom);
        pos = p + best;
    }
    return i;
}

}  // namespace

RunDeflater::Deflated ElementDeflater::Deflate(std::string_view text, std::span<const std::uint32_t> marks,
                                               std::size_t stride) {
    if (stride == 0) throw std::logic_error("marks without a stride");
    // The codes come from the run's first elements: every symbol counted
    // once besides, so that whatever follows has a code. Counting the
    // whole run would cost a second pass over it; the first elements'
    // matches are kept, so that they are not looked for again.
    std::array<std::uint32_t, kLiteralSymbols> literalCounts;
    std::array<std::uint32_t, kDistanceSymbols> distanceCounts;
    literalCounts.fill(1);
    distanceCounts.fill(1);
    const std::size_t sampleMarks = std::min(marks.size(), kSampleElements * stride);
    m_matches.clear();
    std::size_t pos = 0;
    const std::size_t stopped = WalkMatches(
        text, marks, stride, 0, sampleMarks, pos,
        [&](const char* from, const char* to) {
            for (; from < to; ++from) ++literalCounts[static_cast<std::uint8_t>(*from)];
        },
        [&](std::size_t at, std::size_t length, std::size_t distance) {
            ++literalCounts[257 + kLengthCode[length]];
            ++distanceCounts[DistanceCode(static_cast<std::uint32_t>(distance))];
            m_matches.push_back({static_cast<std::uint32_t>(at), static_cast<std::uint16_t>(length),
                                 static_cast<std::uint16_t>(distance)});
        });
    const PrefixCode literals = MakeCode(literalCounts, kLongestCode);
    const PrefixCode distances = MakeCode(distanceCounts, kLongestCode);
    const SymbolBits bits(literals, distances);

    // Room for the worst: two bytes a byte (a match of 3 with the longest
    // codes and the most extra bits takes 48 bits); then the run is stored
    // instead, since that is shorter.
    const std::size_t room = 2 * text.size() + kMostHeaderBytes + kSyncFlushMost + 8;
    BitWriter out(m_out.Room(std::max(room, StoredBytes(text.size()) + kSyncFlushMost + 8)));
    DynamicHeader(literals, distances, out);
    const auto putLiterals = [&](const char* from, const char* to) {
        for (; to - from >= 3; from += 3) {
            for (int k = 0; k < 3; ++k) out.Put(bits.Literal(static_cast<std::uint8_t>(from[k])));
            out.Flush();
        }
        for (; from < to; ++from) out.Put(bits.Literal(static_cast<std::uint8_t>(*from)));
        out.Flush();
    };
    const auto putMatch = [&](std::size_t, std::size_t length, std::size_t distance) {
        out.Put(bits.Length(length));
        out.Put(bits.Distance(distance));
        out.Flush();
    };
    const char* const t = text.data();
    pos = 0;
    for (const Match& kept : m_matches) {
        putLiterals(t + pos, t + kept.at);
        putMatch(kept.at, kept.length, kept.distance);
        pos = kept.at + std::size_t{kept.length};
    }
    if (stopped == sampleMarks) WalkMatches(text, marks, stride, sampleMarks, marks.size(), pos, putLiterals, putMatch);
    if (pos < text.size()) putLiterals(t + pos, t + text.size());
    out.Put(literals.codes[kEndOfBlock], literals.lengths[kEndOfBlock]);
    out.Flush();
    if (static_cast<std::size_t>(out.end() - m_out.data()) + 1 >= StoredBytes(text.size())) {
        out = BitWriter(m_out.data());
        for (std::size_t k = 0; k < text.size(); k += kStoredMost)
            StoredBlock(out, text.data() + k, std::min(kStoredMost, text.size() - k));
    }
    StoredBlock(out, nullptr, 0);  // the sync flush

    RunDeflater::Deflated deflated;
    deflated.bytes = std::string_view(m_out.data(), static_cast<std::size_t>(out.end() - m_out.data()));
    if (deflated.bytes.size() > DeflatedBound(text.size(), 1)) throw std::logic_error("a run deflated past its bound");
    deflated.run.rawBytes = text.size();
    deflated.run.deflatedBytes = deflated.bytes.size();
    deflated.run.crc = RunCrc(text.data(), text.size());
    return deflated;
}

}  // namespace cupolith
