// What the window keeps between runs, in the user's settings file
// (~/.config/Cupolith/Cupolith.conf, in QSettings' INI form): the POV-Ray
// program chosen with POV-Ray..., the folder of the last parameter file,
// the Format choice, the print formats' wall, the window's size and the
// recent files. A dome's values are not among them: those live in
// parameter files.
//
// The file is read only when it is a regular file (or a link to one), and
// replaced as every file the program writes is (io/atomic_file.h): whole or
// not at all, through its links, with its mode and owner; a device, a FIFO
// or a link to one is refused and left alone. QSettings works on a private
// copy, in a folder of the temporary folder named by the run's process id;
// a run takes away the folders that ended runs left. Each change is written at once, over the file as it is then, so
// that two windows keep each other's changes as QSettings would.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "formats/face_format.h"

class QSettings;

namespace cupolith {

class AppSettings {
public:
    static constexpr int kRecentFiles = 8;

    AppSettings();
    ~AppSettings();
    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    // The user's settings file: Cupolith/Cupolith.conf in the folder the
    // desktop keeps settings in ($XDG_CONFIG_HOME, else ~/.config).
    static std::filesystem::path FilePath();

    // Called the first time the file cannot be written, with the reason;
    // the settings live on for this run all the same.
    void OnWriteFailure(std::function<void(const QString& reason)> tell);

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

    // The last files saved or loaded, the latest first, each once, at most
    // kRecentFiles of them whatever the file holds.
    QStringList RecentFiles() const;
    void AddRecentFile(const QString& path);
    void RemoveRecentFile(const QString& path);

private:
    QVariant Value(const QString& key) const;
    // Writes the values that differ from those kept, all at once.
    void Set(std::initializer_list<std::pair<QString, QVariant>> values);
    void Reload();
    void Store();

    std::filesystem::path m_file;
    QTemporaryDir m_scratch;
    int m_copies = 0;
    std::unique_ptr<QSettings> m_copy;
    QByteArray m_onDisk;                  // the file as last read or written
    QMap<QString, QVariant> m_unwritten;  // changes the file does not hold yet
    std::function<void(const QString&)> m_tellWriteFailure;
    bool m_toldWriteFailure = false;
};

}  // namespace cupolith
