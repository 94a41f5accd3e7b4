#include "ui/preview/povray_job.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <fstream>

#include "output/dome_identifier.h"
#include "output/include_writer.h"

namespace cupolith {

namespace {

// Enough of POV-Ray's output to find its last errors.
constexpr qsizetype kLogKept = 256 * 1024;

// Writes NAME.INC and the scene around it; the worker thread's whole task.
QString WriteRenderFiles(CDomeShape& shape, const std::string& name, const std::filesystem::path& folder,
                         const std::atomic<bool>& cancel) {
    WriteOptions options;
    options.folder = folder;
    options.progress = [&cancel](std::uint64_t, std::uint64_t) { return !cancel.load(); };
    const WriteReport report = WriteIncludeFile(shape, name, options);
    if (!report.written) {
        return QObject::tr("Face and Wire are both off: there is nothing to render.");
    }
    const std::filesystem::path scenePath = folder / kSceneFileName;
    std::ofstream scene(scenePath, std::ios::binary);
    scene << RenderSceneText(shape, DomeIdentifier(name));
    scene.close();
    if (!scene) {
        return QObject::tr("Cannot write \"%1\".").arg(QString::fromStdString(scenePath.string()));
    }
    return {};
}

}  // namespace

PovrayJob::PovrayJob(QObject* parent) : QObject(parent) {}

PovrayJob::~PovrayJob() {
    m_cancel = true;
    StopWriter();
    if (m_process != nullptr) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

bool PovrayJob::Start(const CDomeShape& shape, const QString& domeName, const std::filesystem::path& povray,
                      RenderSize size) {
    if (Running()) {
        return false;
    }
    m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/cupolith-render-XXXXXX"));
    if (!m_folder->isValid()) {
        const QString reason = tr("Cannot create a temporary folder: %1").arg(m_folder->errorString());
        m_folder.reset();
        emit failed(reason);
        return true;
    }
    m_povray = povray;
    m_size = size;
    m_cancel = false;
    m_log.clear();
    m_stage = Stage::Writing;
    emit progress(-1, tr("Writing the include file"));

    const std::filesystem::path folder = m_folder->path().toStdString();
    m_writer = QThread::create([this, shape, name = domeName.toStdString(), folder] {
        Written written;
        try {
            CDomeShape record = shape;  // the writer uses the record's scratch arrays
            written.error = WriteRenderFiles(record, name, folder, m_cancel);
        } catch (const WriteCancelled&) {
            written.cancelled = true;
        } catch (const std::exception& error) {
            written.error = QString::fromStdString(error.what());
        }
        QMetaObject::invokeMethod(
            this, [this, written] { OnWritten(written); }, Qt::QueuedConnection);
    });
    m_writer->start();
    return true;
}

void PovrayJob::Cancel() {
    m_cancel = true;
    if (m_stage == Stage::Rendering && m_process != nullptr) {
        m_process->kill();
    }
}

void PovrayJob::OnWritten(const Written& written) {
    StopWriter();
    if (written.cancelled || m_cancel) {
        End();
        emit cancelled();
        return;
    }
    if (!written.error.isEmpty()) {
        End();
        emit failed(written.error);
        return;
    }
    const std::vector<std::string> command = PovrayCommand(m_povray, m_size);
    QStringList arguments;
    for (std::size_t i = 1; i < command.size(); ++i) {
        arguments << QString::fromStdString(command[i]);
    }
    m_stage = Stage::Rendering;
    m_process = new QProcess(this);
    m_process->setWorkingDirectory(m_folder->path());
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setProgram(QString::fromStdString(command[0]));
    m_process->setArguments(arguments);
    connect(m_process, &QProcess::readyRead, this, &PovrayJob::OnOutput);
    connect(m_process, &QProcess::finished, this, &PovrayJob::OnProcessFinished);
    connect(m_process, &QProcess::errorOccurred, this, &PovrayJob::OnProcessError);
    emit progress(-1, tr("POV-Ray is reading the scene"));
    m_process->start();
}

void PovrayJob::OnOutput() {
    const QByteArray chunk = m_process->readAll();
    m_log += chunk;
    if (m_log.size() > kLogKept) {
        m_log.remove(0, m_log.size() - kLogKept);
    }
    // "Rendered 1024 of 76800 pixels (1%)", many to a chunk, \r between them.
    static const QRegularExpression rendered(QStringLiteral("Rendered (\\d+) of (\\d+) pixels"));
    QRegularExpressionMatch last;
    auto matches = rendered.globalMatch(QString::fromLatin1(chunk));
    while (matches.hasNext()) {
        last = matches.next();
    }
    if (last.hasMatch()) {
        const double done = last.captured(1).toDouble();
        const double total = last.captured(2).toDouble();
        if (total > 0) {
            emit progress(static_cast<int>(100.0 * done / total), tr("POV-Ray is rendering"));
        }
    }
}

void PovrayJob::OnProcessFinished(int exitCode, QProcess::ExitStatus status) {
    OnOutput();
    const QString picturePath =
        QDir(m_folder->path()).filePath(QString::fromUtf8(kPictureFileName.data(), kPictureFileName.size()));
    const bool wasCancelled = m_cancel.load();
    const QImage picture = (status == QProcess::NormalExit && exitCode == 0) ? QImage(picturePath) : QImage();
    const std::string log = m_log.toStdString();
    m_process->deleteLater();
    m_process = nullptr;
    End();
    if (wasCancelled) {
        emit cancelled();
    } else if (status != QProcess::NormalExit) {
        emit failed(tr("POV-Ray stopped unexpectedly.\n%1").arg(QString::fromStdString(LastErrorLines(log))));
    } else if (exitCode != 0) {
        emit failed(QString::fromStdString(LastErrorLines(log)));
    } else if (picture.isNull()) {
        emit failed(tr("POV-Ray finished but left no readable picture."));
    } else {
        emit finished(picture);
    }
}

void PovrayJob::OnProcessError(QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart || m_process == nullptr) {
        return;  // a crash or a kill also ends in finished()
    }
    const QString reason =
        tr("Cannot start POV-Ray (%1): %2").arg(QString::fromStdString(m_povray.string()), m_process->errorString());
    m_process->deleteLater();
    m_process = nullptr;
    const bool wasCancelled = m_cancel.load();
    End();
    if (wasCancelled) {
        emit cancelled();
    } else {
        emit failed(reason);
    }
}

void PovrayJob::StopWriter() {
    if (m_writer != nullptr) {
        m_writer->wait();
        delete m_writer;
        m_writer = nullptr;
    }
}

void PovrayJob::End() {
    m_stage = Stage::Idle;
    m_folder.reset();
}

}  // namespace cupolith
