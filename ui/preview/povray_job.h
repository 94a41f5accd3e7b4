// One POV-Ray picture of a dome, made in the background: the render
// pipeline the command line uses, run by a worker thread, so that the
// window stays responsive throughout; the job can be cancelled at any
// moment, and POV-Ray then stops at once.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <atomic>
#include <filesystem>

#include "geometry/dome_shape.h"
#include "render/render_dome.h"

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
    bool Running() const { return m_worker != nullptr; }

signals:
    // percent is -1 while the share done is unknown.
    void progress(int percent, const QString& stage);
    // The picture, and the PNG file's bytes as POV-Ray wrote them.
    void finished(const QImage& picture, const QByteArray& png);
    void failed(const QString& reason);
    void cancelled();

private:
    struct Outcome {
        RenderedPicture picture;
        QString error;  // an error of the include file or the render folder
    };

    void OnDone(const Outcome& outcome);
    void StopWorker();

    std::atomic<bool> m_cancel{false};
    QThread* m_worker = nullptr;
};

}  // namespace cupolith
