#include "params/dome_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <istream>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "output/atomic_file.h"
#include "output/file_error.h"
#include "params/dome_file_fields.h"

namespace cupolith {

namespace {

// Every field travels as the little-endian bytes of its bit pattern, held
// here in the low 4 or 8 bytes of a 64-bit word. Doubles keep their exact
// bits, NaN payloads included, so a loaded file saves back unchanged.
std::uint64_t ToBits(std::uint32_t value) { return value; }
std::uint64_t ToBits(std::int32_t value) { return static_cast<std::uint32_t>(value); }
std::uint64_t ToBits(double value) { return std::bit_cast<std::uint64_t>(value); }

template <typename T>
T FromBits(std::uint64_t bits) {
    if constexpr (std::is_same_v<T, double>) {
        return std::bit_cast<double>(bits);
    } else {
        return static_cast<T>(static_cast<std::uint32_t>(bits));
    }
}

struct FieldCodec {
    std::string_view label;
    std::size_t size;
    std::uint64_t (*get)(const CDomeShape&);
    void (*set)(CDomeShape&, std::uint64_t);
};

template <auto Member>
constexpr FieldCodec Field(std::string_view label) {
    using T = std::remove_cvref_t<decltype(std::declval<CDomeShape&>().*Member)>;
    static_assert(sizeof(T) == 4 || sizeof(T) == 8);
    return {label, sizeof(T), [](const CDomeShape& s) { return ToBits(s.*Member); },
            [](CDomeShape& s, std::uint64_t bits) { s.*Member = FromBits<T>(bits); }};
}

// The block, in file order. This order is the file's own: it follows
// neither the record's declarations nor the window's fields.
constexpr std::array kCodecs{
    Field<&CDomeShape::m_BaseIndex>("Base"),
    Field<&CDomeShape::m_SlopeIndex>("Slope"),
    Field<&CDomeShape::m_WindowIndex>("Window"),
    Field<&CDomeShape::m_Sides>("Sides"),
    Field<&CDomeShape::m_Parameter>("Parameter"),
    Field<&CDomeShape::m_Twist>("Twist"),
    Field<&CDomeShape::m_Height>("Height"),
    Field<&CDomeShape::m_PerSide>("Per Side"),
    Field<&CDomeShape::m_Inverse>("Inverse"),
    Field<&CDomeShape::m_Wire>("Wire"),
    Field<&CDomeShape::m_MainMeridian>("Main Meridian"),
    Field<&CDomeShape::m_SecondaryMeridian>("Secondary Meridian"),
    Field<&CDomeShape::m_MainParallel>("Main Parallel"),
    Field<&CDomeShape::m_SecondaryParallel>("Secondary Parallel"),
    Field<&CDomeShape::m_MainDiagonal>("Main diagonal"),
    Field<&CDomeShape::m_SecondaryDiagonal>("Secondary diagonal"),
    Field<&CDomeShape::m_Face>("Face"),
    Field<&CDomeShape::m_Smooth>("Smooth"),
    Field<&CDomeShape::m_MeridianStart>("Meridian start"),
    Field<&CDomeShape::m_MeridianEnd>("Meridian end"),
    Field<&CDomeShape::m_Meridian>("Meridian"),
    Field<&CDomeShape::m_ParallelStart>("Parallel start"),
    Field<&CDomeShape::m_ParallelEnd>("Parallel end"),
    Field<&CDomeShape::m_Parallel>("Parallel"),
};

constexpr std::array<DomeFileField, kCodecs.size()> MakeFieldTable() {
    std::array<DomeFileField, kCodecs.size()> table{};
    std::size_t offset = 0;
    for (std::size_t i = 0; i < kCodecs.size(); ++i) {
        table[i] = {kCodecs[i].label, offset, kCodecs[i].size};
        offset += kCodecs[i].size;
    }
    return table;
}

constexpr auto kFields = MakeFieldTable();
static_assert(kFields.size() == 24);
static_assert(kFields.back().offset + kFields.back().size == kDomeBlockSize);

void AppendBlock(const CDomeShape& shape, std::string& out) {
    for (const FieldCodec& codec : kCodecs) {
        const std::uint64_t bits = codec.get(shape);
        for (std::size_t i = 0; i < codec.size; ++i) {
            out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
        }
    }
}

// Overlays the bytes that the file held on the record, field by field; a
// field cut short keeps the upper bytes of its old value.
void ApplyBlock(const unsigned char* block, std::size_t available, CDomeShape& shape) {
    for (std::size_t f = 0; f < kCodecs.size(); ++f) {
        const std::size_t offset = kFields[f].offset;
        if (offset >= available) return;
        const std::size_t present = std::min(kCodecs[f].size, available - offset);
        std::uint64_t bits = kCodecs[f].get(shape);
        for (std::size_t i = 0; i < present; ++i) {
            const unsigned shift = 8 * static_cast<unsigned>(i);
            bits = (bits & ~(std::uint64_t{0xFF} << shift)) | (std::uint64_t{block[offset + i]} << shift);
        }
        kCodecs[f].set(shape, bits);
    }
}

void CheckName(std::string_view name) {
    if (name.find('\n') != std::string_view::npos) {
        throw std::invalid_argument("A dome name cannot contain a line feed");
    }
}

// A read-only stream buffer over a file descriptor that remembers the
// system's reason for a failed read, which std::ifstream would turn into a
// plain end of file (reading a folder, for one).
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int fd) : m_fd(fd), m_buffer(new char[kSize]) {}
    int error() const { return m_error; }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (m_error != 0) return traits_type::eof();
        for (;;) {
            const ssize_t n = ::read(m_fd, m_buffer.get(), kSize);
            if (n > 0) {
                setg(m_buffer.get(), m_buffer.get(), m_buffer.get() + n);
                return traits_type::to_int_type(*gptr());
            }
            if (n == 0) return traits_type::eof();
            if (errno != EINTR) {
                m_error = errno;
                return traits_type::eof();
            }
        }
    }

private:
    static constexpr std::size_t kSize = 1 << 16;
    int m_fd;
    std::unique_ptr<char[]> m_buffer;
    int m_error = 0;
};

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

std::span<const DomeFileField> DomeFileFields() { return kFields; }

std::string EncodeDomeFile(const CDomeShape& shape, std::string_view name) {
    CheckName(name);
    std::string out;
    out.reserve(name.size() + 1 + kDomeBlockSize);
    out.append(name);
    out.push_back('\n');
    AppendBlock(shape, out);
    return out;
}

DomeFileContents DecodeDomeFile(std::istream& in, CDomeShape& shape) {
    DomeFileContents contents;
    // Read whole, whatever its length; only this string grows with the file.
    std::getline(in, contents.name, '\n');
    std::array<unsigned char, kDomeBlockSize> block{};
    // getline leaves the stream good only when it met a line feed.
    if (in.good()) {
        in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(block.size()));
        contents.blockBytes = static_cast<std::size_t>(in.gcount());
    }
    if (in.bad()) throw std::ios_base::failure("read error in a parameter file");
    ApplyBlock(block.data(), contents.blockBytes, shape);
    return contents;
}

void SaveDomeFile(const std::filesystem::path& path, const CDomeShape& shape, std::string_view name) {
    const std::string bytes = EncodeDomeFile(shape, name);
    AtomicFile file(path, bytes.size());
    file.Write(bytes);
    file.Commit();
}

DomeFileContents LoadDomeFile(const std::filesystem::path& path, CDomeShape& shape) {
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) throw FileError("read", path, std::strerror(errno));
    DescriptorBuffer buffer(fd.get());
    std::istream in(&buffer);
    // Decode into a copy: a read error halfway must not leave a record that
    // is part file, part previous values, without the caller knowing.
    CDomeShape loaded = shape;
    DomeFileContents contents = DecodeDomeFile(in, loaded);
    if (buffer.error() != 0) throw FileError("read", path, std::strerror(buffer.error()));
    shape = loaded;
    return contents;
}

}  // namespace cupolith
