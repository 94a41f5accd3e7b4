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
#include <variant>

#include "output/atomic_file.h"
#include "output/file_error.h"
#include "params/dome_fields.h"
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

std::uint64_t GetBits(const DomeFileField& field, const CDomeShape& shape) {
    return std::visit(
        [&]<typename M>(M member) -> std::uint64_t {
            if constexpr (std::is_same_v<M, std::monostate>) {
                return 0;
            } else {
                return ToBits(shape.*member);
            }
        },
        field.field->member);
}

void SetBits(const DomeFileField& field, std::uint64_t bits, CDomeShape& shape) {
    std::visit(
        [&]<typename M>(M member) {
            if constexpr (!std::is_same_v<M, std::monostate>)
                shape.*member = FromBits<std::remove_cvref_t<decltype(shape.*member)>>(bits);
        },
        field.field->member);
}

// The block, in file order (params/dome_fields.cpp): this order is the
// file's own, following neither the record's declarations nor the window.
void AppendBlock(const CDomeShape& shape, std::string& out) {
    for (const DomeFileField& field : DomeFileFields()) {
        const std::uint64_t bits = GetBits(field, shape);
        for (std::size_t i = 0; i < field.size; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    }
}

// Overlays the bytes that the file held on the record, field by field; a
// field cut short keeps the upper bytes of its old value.
void ApplyBlock(const unsigned char* block, std::size_t available, CDomeShape& shape) {
    for (const DomeFileField& field : DomeFileFields()) {
        if (field.offset >= available) return;
        const std::size_t present = std::min(field.size, available - field.offset);
        std::uint64_t bits = GetBits(field, shape);
        for (std::size_t i = 0; i < present; ++i) {
            const unsigned shift = 8 * static_cast<unsigned>(i);
            bits = (bits & ~(std::uint64_t{0xFF} << shift)) | (std::uint64_t{block[field.offset + i]} << shift);
        }
        SetBits(field, bits, shape);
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
