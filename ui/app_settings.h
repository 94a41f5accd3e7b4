// What the window keeps between runs, in the user's settings (QSettings:
// ~/.config/Cupolith/Cupolith.conf): the POV-Ray program chosen with
// POV-Ray..., the folder of the last parameter file, the Format choice, the
// window's size and the recent files. A dome's values are not among them:
// those live in parameter files.
#pragma once

#include <QSettings>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <string_view>

#include "formats/face_format.h"

namespace cupolith {

class AppSettings {
public:
    static constexpr int kRecentFiles = 8;

    AppSettings();

    QString PovrayProgram() const;
    void SetPovrayProgram(const QString& path);

    // Where the file choosers open; empty until a file was saved or loaded.
    QString LastFolder() const;
    void SetLastFolder(const QString& folder);

    std::optional<FaceFormat> Format() const;
    void SetFormat(FaceFormat format);

    // A setting of the print formats (the wall) by its field's label, as
    // typed; empty when none was kept.
    QString PrintSetting(std::string_view label) const;
    void SetPrintSetting(std::string_view label, const QString& text);

    QSize WindowSize() const;  // invalid when none was kept
    bool WindowMaximized() const;
    void SetWindowSize(QSize size, bool maximized);

    // The last files saved or loaded, the latest first, each once.
    QStringList RecentFiles() const;
    void AddRecentFile(const QString& path);
    void RemoveRecentFile(const QString& path);

private:
    QSettings m_settings;
};

}  // namespace cupolith
