#include "ui/app_settings.h"

#include <QFileInfo>

namespace cupolith {

namespace {

const QString kPovray = QStringLiteral("render/povray");
const QString kLastFolder = QStringLiteral("files/lastFolder");
const QString kRecent = QStringLiteral("files/recent");
const QString kFormat = QStringLiteral("generate/format");
const QString kWindowSize = QStringLiteral("window/size");
const QString kWindowMaximized = QStringLiteral("window/maximized");

}  // namespace

AppSettings::AppSettings() : m_settings(QStringLiteral("Cupolith"), QStringLiteral("Cupolith")) {}

QString AppSettings::PovrayProgram() const { return m_settings.value(kPovray).toString(); }
void AppSettings::SetPovrayProgram(const QString& path) { m_settings.setValue(kPovray, path); }

QString AppSettings::LastFolder() const { return m_settings.value(kLastFolder).toString(); }
void AppSettings::SetLastFolder(const QString& folder) { m_settings.setValue(kLastFolder, folder); }

std::optional<FaceFormat> AppSettings::Format() const {
    return ParseFaceFormat(m_settings.value(kFormat).toString().toStdString());
}

void AppSettings::SetFormat(FaceFormat format) {
    const std::string_view name = FaceFormatName(format);
    m_settings.setValue(kFormat, QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

namespace {

QString PrintKey(std::string_view label) {
    return QStringLiteral("print/") + QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size()));
}

}  // namespace

QString AppSettings::PrintSetting(std::string_view label) const { return m_settings.value(PrintKey(label)).toString(); }
void AppSettings::SetPrintSetting(std::string_view label, const QString& text) {
    m_settings.setValue(PrintKey(label), text);
}

QSize AppSettings::WindowSize() const { return m_settings.value(kWindowSize).toSize(); }
bool AppSettings::WindowMaximized() const { return m_settings.value(kWindowMaximized).toBool(); }

void AppSettings::SetWindowSize(QSize size, bool maximized) {
    m_settings.setValue(kWindowSize, size);
    m_settings.setValue(kWindowMaximized, maximized);
}

QStringList AppSettings::RecentFiles() const { return m_settings.value(kRecent).toStringList(); }

void AppSettings::AddRecentFile(const QString& path) {
    const QString file = QFileInfo(path).absoluteFilePath();
    QStringList files = RecentFiles();
    files.removeAll(file);
    files.prepend(file);
    while (files.size() > kRecentFiles) files.removeLast();
    m_settings.setValue(kRecent, files);
}

void AppSettings::RemoveRecentFile(const QString& path) {
    QStringList files = RecentFiles();
    files.removeAll(QFileInfo(path).absoluteFilePath());
    m_settings.setValue(kRecent, files);
}

}  // namespace cupolith
