#include "ui/name_bytes.h"

#include <QStringDecoder>
#include <algorithm>

namespace cupolith {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80 to 0x9F. The five bytes
// that code page leaves unassigned keep their C1 code points, as Windows
// itself decodes them.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString FromWindows1252(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text.append(QChar(byte >= 0x80 && byte <= 0x9F ? kWindows1252High[byte - 0x80] : char16_t(byte)));
    }
    return text;
}

}  // namespace

std::string NameToBytes(const QString& name) { return name.toUtf8().toStdString(); }

QString NameFromBytes(std::string_view bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!utf8.hasError()) return text;
    return FromWindows1252(bytes);
}

bool IsTextName(std::string_view bytes) {
    const QString text = NameFromBytes(bytes);
    return std::none_of(text.begin(), text.end(),
                        [](QChar c) { return c.category() == QChar::Other_Control && c != QLatin1Char('\t'); });
}

}  // namespace cupolith
