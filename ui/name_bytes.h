// The dome name as bytes in a parameter file: written as UTF-8, read as
// UTF-8 when the bytes are valid UTF-8, else as Windows-1252, the code page
// of files written on Windows, so that accented names come back as typed.
#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <utility>

namespace cupolith {

std::string NameToBytes(const QString& name);
QString NameFromBytes(std::string_view bytes);

// Whether a name line reads as text: no control character but the tab once
// decoded. A file whose first line does not is no parameter file (a
// picture's signature, for one, holds a carriage return and a line feed).
bool IsTextName(std::string_view bytes);

// A name as a file held it. A name read as Windows-1252 goes back as those
// bytes while it is not edited, so that Load then Save leaves the file as
// it was; an edited one is written as UTF-8.
struct LoadedName {
    LoadedName() = default;
    explicit LoadedName(std::string fileBytes) : bytes(std::move(fileBytes)), text(NameFromBytes(bytes)) {}
    std::string BytesOf(const QString& name) const {
        return name == text && !bytes.empty() ? bytes : NameToBytes(name);
    }

    std::string bytes;
    QString text;
};

}  // namespace cupolith
