// The dome name as bytes in a parameter file: written as UTF-8, read as
// UTF-8 when the bytes are valid UTF-8, else as Windows-1252, the code page
// of files written on Windows, so that accented names come back as typed.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace cupolith {

std::string NameToBytes(const QString& name);
QString NameFromBytes(std::string_view bytes);

}  // namespace cupolith
