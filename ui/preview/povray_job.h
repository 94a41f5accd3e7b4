// One POV-Ray picture of a dome, made in the background: the include file
// and the scene are written into a fresh temporary folder by a worker
// thread, then POV-Ray runs there as a separate process. The window stays
// responsive throughout and the job can be cancelled at any moment.
#pragma once

#include <QImage>
#include <QObject>
#include <QProcess>
#include <QString>

#include <atomic>
#include <filesystem>
#include <memory>

#include "geometry/dome_shape.h"
#include "output/render_scene.h"

class QTemporaryDir;
class QThread;

namespace cupolith {

class PovrayJob : public QObject {
    Q_OBJECT

public:
    explicit PovrayJob(QObject* parent = nullptr);
    ~PovrayJob() override;

    // Starts a picture of the shape as it is now (it is copied); false when
    // a job is already running. The result comes as exactly one of the
    // signals finished, failed or cancelled.
    bool Start(const CDomeShape& shape, const QString& domeName, const std::filesystem::path& povray, RenderSize size);
    void Cancel();
    bool Running() const { return m_stage != Stage::Idle; }

signals:
    // percent is -1 while the share done is unknown.
    void progress(int percent, const QString& stage);
    void finished(const QImage& picture);
    void failed(const QString& reason);
    void cancelled();

private:
    enum class Stage { Idle, Writing, Rendering };
    struct Written {
        bool cancelled = false;
        QString error;
    };

    void OnWritten(const Written& written);
    void OnOutput();
    void OnProcessFinished(int exitCode, QProcess::ExitStatus status);
    void OnProcessError(QProcess::ProcessError error);
    void StopWriter();
    void End();

    Stage m_stage = Stage::Idle;
    std::atomic<bool> m_cancel{false};
    std::unique_ptr<QTemporaryDir> m_folder;
    QThread* m_writer = nullptr;
    QProcess* m_process = nullptr;
    QByteArray m_log;
    std::filesystem::path m_povray;
    RenderSize m_size;
};

}  // namespace cupolith
