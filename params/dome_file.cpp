#include "params/dome_file.h"

#include <fcntl.h>
#include <sys/stat.h>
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
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "compat/bit.h"
#include "io/atomic_file.h"
#include "io/file_error.h"
#include "params/dome_fields.h"
#include "params/dome_file_fields.h"

namespace cupolith {

namespace {

// Every field travels as the little-endian bytes of its bit pattern, held
// here in the low 4 or 8 bytes of a 64-bit word. Doubles keep their exact
// bits, NaN payloads included, so a loaded file saves back unchanged.
std::uint64_t ToBits(std::uint32_t value) { return value; }
std::uint64_t ToBits(std::int32_t value) { return static_cast<std::uint32_t>(value); }
std::uint64_t ToBits(double value) { return BitCast<std::uint64_t>(value); }

template <typename T>
T FromBits(std::uint64_t bits) {
    if constexpr (std::is_same_v<T, double>) {
        return BitCast<double>(bits);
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
        throw std::invalid_argument(kLineFeedInName);
    }
}

// Every byte up to the first line feed, which getline would read however
// far away it is.
std::string ReadNameLine(std::istream& in, std::size_t maxNameBytes) {
    std::string name;
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
        if (c == '\n') return name;
        if (name.size() == maxNameBytes)
            throw DomeFileRefused("its name line is longer than " + std::to_string(maxNameBytes) + " bytes");
        name.push_back(static_cast<char>(c));
    }
    return name;
}

// What a path that is not a regular file is, for the message.
const char* KindOfFile(mode_t mode) {
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a file";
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

DomeFileContents DecodeDomeFile(std::istream& in, CDomeShape& shape, std::size_t maxNameBytes) {
    DomeFileContents contents;
    contents.name = ReadNameLine(in, maxNameBytes);
    std::array<unsigned char, kDomeBlockSize> block{};
    // The stream stays good only when the name line ended in a line feed.
    if (in.good()) {
        in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(block.size()));
        contents.blockBytes = static_cast<std::size_t>(in.gcount());
    }
    if (in.bad()) throw std::ios_base::failure("read error in a parameter file");
    ApplyBlock(block.data(), contents.blockBytes, shape);
    return contents;
}

std::filesystem::path SaveDomeFile(const std::filesystem::path& path, const CDomeShape& shape, std::string_view name) {
    return ReplaceFile(path, EncodeDomeFile(shape, name));
}

DomeFileContents LoadDomeFile(const std::filesystem::path& path, CDomeShape& shape) {
    // Without waiting for a writer, should it be a FIFO.
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) throw FileError("read", path, std::strerror(errno));
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) throw FileError("read", path, std::strerror(errno));
    // A folder is told in the system's words, as a failed read would.
    if (S_ISDIR(status.st_mode)) throw FileError("read", path, std::strerror(EISDIR));
    if (!S_ISREG(status.st_mode))
        throw FileError("read", path, std::string("not a regular file but ") + KindOfFile(status.st_mode));
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    DescriptorBuffer buffer(fd.get());
    std::istream in(&buffer);
    // Decode into a copy: a read error halfway must not leave a record that
    // is part file, part previous values, without the caller knowing.
    CDomeShape loaded = shape;
    DomeFileContents contents;
    try {
        contents = DecodeDomeFile(in, loaded, kMaxNameBytes);
    } catch (const DomeFileRefused& refused) {
        throw FileError("read", path, refused.what());
    }
    if (buffer.error() != 0) throw FileError("read", path, std::strerror(buffer.error()));
    shape = loaded;
    return contents;
}

}  // namespace cupolith
