#include "ui/app_settings.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <cerrno>

#include "io/atomic_file.h"
#include "io/file_error.h"
#include "ui/file_paths.h"

namespace cupolith {

namespace {

// These keys are the names in the stored file: changing one orphans the value users already have.
const QString kPovray = QStringLiteral("render/povray");
const QString kLastFolder = QStringLiteral("files/lastFolder");
const QString kRecent = QStringLiteral("files/recent");
const QString kFormat = QStringLiteral("generate/format");
const QString kWindowSize = QStringLiteral("window/size");
const QString kWindowMaximized = QStringLiteral("window/maximized");

// Far more than the settings take; a larger file is no settings file of
// the program's.
constexpr off_t kLargestSettingsFile = 1 << 20;

// The private copies' folders carry their run's process id, so that a later
// run can take away those that a run killed, or stopped with the machine,
// left behind.
const QString kScratchPrefix = QStringLiteral("cupolith-settings-");

// The run that made a copies' folder has ended: it is no process now.
bool RunHasEnded(const QString& folderName) {
    bool isNumber = false;
    const qint64 pid = folderName.mid(kScratchPrefix.size()).section(QLatin1Char('-'), 0, 0).toLongLong(&isNumber);
    if (!isNumber || pid <= 0 || pid == ::getpid()) return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Removes the copies' folders of this user's runs that have ended.
void RemoveEndedRunsCopies() {
    const QDir temp(QDir::tempPath());
    const QStringList names =
        temp.entryList({kScratchPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!RunHasEnded(name)) continue;
        struct stat status {};
        const QString folder = temp.filePath(name);
        if (::lstat(QFile::encodeName(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
            status.st_uid != ::geteuid())
            continue;
        QDir(folder).removeRecursively();
    }
}

// The name pattern of this run's copies' folder, once those of ended runs
// are gone.
QString ScratchTemplate() {
    RemoveEndedRunsCopies();
    return QDir(QDir::tempPath()).filePath(kScratchPrefix + QString::number(::getpid()) + QStringLiteral("-XXXXXX"));
}

QString PrintKey(std::string_view label) {
    return QStringLiteral("print/") + QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size()));
}

// The file's bytes when it is a regular file (through its links), of a
// size settings have; nothing otherwise. Should it turn into something else
// between the look and the opening, it is not waited for, nor read.
std::optional<QByteArray> ReadSettingsFile(const std::filesystem::path& path) {
    // Looked at before it is opened: opening a FIFO, even without waiting,
    // would wake a writer waiting at its other end.
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat status {};
    std::optional<QByteArray> bytes;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= kLargestSettingsFile) {
        bytes.emplace();
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0 && bytes->size() + n <= kLargestSettingsFile) {
                bytes->append(buffer, n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                if (n != 0) bytes.reset();
                break;
            }
        }
    }
    ::close(fd);
    return bytes;
}

}  // namespace

std::filesystem::path AppSettings::FilePath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return ToPath(QDir(folder).filePath(QStringLiteral("Cupolith/Cupolith.conf")));
}

AppSettings::AppSettings() : m_file(FilePath()), m_scratch(ScratchTemplate()) { Reload(); }

AppSettings::~AppSettings() = default;

void AppSettings::OnWriteFailure(std::function<void(const QString&)> tell) { m_tellWriteFailure = std::move(tell); }

QVariant AppSettings::Value(const QString& key) const { return m_copy->value(key); }

void AppSettings::Set(std::initializer_list<std::pair<QString, QVariant>> values) {
    bool changed = false;
    for (const auto& [key, value] : values) {
        if (Value(key) == value && !m_unwritten.contains(key)) continue;
        m_unwritten[key] = value;
        changed = true;
    }
    if (!changed) return;
    Reload();
    Store();
}

// A fresh copy of the file as it is now, with this run's unwritten changes
// over it. Each copy has a name of its own: QSettings remembers the files
// it has read, and would take a rewritten one of the same size for the one
// it knows.
void AppSettings::Reload() {
    const std::optional<QByteArray> file = ReadSettingsFile(m_file);
    m_onDisk = file.value_or(QByteArray());
    if (!m_scratch.isValid()) {
        // Nowhere to keep a copy: the settings live in memory alone.
        if (!m_copy) m_copy = std::make_unique<QSettings>(QString(), QSettings::IniFormat);
        return;
    }
    const QString previous = m_copy ? m_copy->fileName() : QString();
    const QString copy = m_scratch.filePath(QStringLiteral("copy-%1.conf").arg(++m_copies));
    QFile out(copy);
    if (out.open(QIODevice::WriteOnly)) out.write(m_onDisk);
    out.close();
    m_copy = std::make_unique<QSettings>(copy, QSettings::IniFormat);
    for (auto change = m_unwritten.cbegin(); change != m_unwritten.cend(); ++change)
        m_copy->setValue(change.key(), change.value());
    if (!previous.isEmpty()) QFile::remove(previous);
}

void AppSettings::Store() {
    m_copy->sync();
    QFile copy(m_copy->fileName());
    if (!copy.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = copy.readAll();
    if (bytes == m_onDisk) {
        m_unwritten.clear();
        return;
    }
    try {
        QDir().mkpath(FromPath(m_file.parent_path()));
        ReplaceFile(m_file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const FileError& error) {
        if (!m_toldWriteFailure && m_tellWriteFailure) m_tellWriteFailure(QString::fromStdString(error.what()));
        m_toldWriteFailure = true;
        return;
    }
    m_onDisk = bytes;
    m_unwritten.clear();
}

QString AppSettings::PovrayProgram() const { return Value(kPovray).toString(); }
void AppSettings::SetPovrayProgram(const QString& path) { Set({{kPovray, path}}); }

QString AppSettings::LastFolder() const { return Value(kLastFolder).toString(); }
void AppSettings::SetLastFolder(const QString& folder) { Set({{kLastFolder, folder}}); }

std::optional<FaceFormat> AppSettings::Format() const {
    return ParseFaceFormat(Value(kFormat).toString().toStdString());
}

void AppSettings::SetFormat(FaceFormat format) {
    const std::string_view name = FaceFormatName(format);
    Set({{kFormat, QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()))}});
}

QString AppSettings::PrintSetting(std::string_view label) const { return Value(PrintKey(label)).toString(); }
void AppSettings::SetPrintSetting(std::string_view label, const QString& text) { Set({{PrintKey(label), text}}); }

QSize AppSettings::WindowSize() const { return Value(kWindowSize).toSize(); }
bool AppSettings::WindowMaximized() const { return Value(kWindowMaximized).toBool(); }

void AppSettings::SetWindowSize(QSize size, bool maximized) {
    Set({{kWindowSize, size}, {kWindowMaximized, maximized}});
}

QStringList AppSettings::RecentFiles() const {
    QStringList files;
    for (const QString& file : Value(kRecent).toStringList()) {
        if (files.size() == kRecentFiles) break;
        if (!file.isEmpty() && !files.contains(file)) files << file;
    }
    return files;
}

void AppSettings::AddRecentFile(const QString& path) {
    const QString file = QFileInfo(path).absoluteFilePath();
    QStringList files = RecentFiles();
    files.removeAll(file);
    files.prepend(file);
    while (files.size() > kRecentFiles) files.removeLast();
    Set({{kRecent, files}});
}

void AppSettings::RemoveRecentFile(const QString& path) {
    QStringList files = RecentFiles();
    files.removeAll(QFileInfo(path).absoluteFilePath());
    Set({{kRecent, files}});
}

}  // namespace cupolith
