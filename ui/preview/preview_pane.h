// The preview pane beside the dialog's controls: the dome as the record
// would be written right now, turned with the mouse, and a "Render" button
// that asks POV-Ray for a picture of it. Nothing in the pane takes the
// keyboard focus from the dialog's fields, neither a click nor a button's
// mnemonic (Alt+R renders, and the typing goes on in the field); its
// buttons take the focus only from the keyboard (Tab, or the F6 of a
// window that keeps the pane in a ring of its own), so that a keyboard
// alone can press them.
#pragma once

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <optional>

#include "geometry/dome_shape.h"
#include "render/povray.h"

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;

namespace cupolith {

class PovrayJob;
class PreviewView;

class PreviewPane : public QWidget {
    Q_OBJECT

public:
    // The pause after the last change before the preview follows it: short
    // enough to feel immediate, long enough for typing to stay fluid.
    static constexpr int kUpdateDelayMs = 60;
    // The largest side of a picture: POV-Ray then takes a second or two.
    static constexpr int kLargestPictureSide = 480;

    explicit PreviewPane(QWidget* parent = nullptr);
    ~PreviewPane() override;

    // Draws the shape now (it is copied; SelectFunctions must have run).
    // A shape that draws as the one shown changes nothing.
    void ShowShape(const CDomeShape& shape);
    // Draws the shape once the changes have paused for kUpdateDelayMs.
    void ScheduleUpdate(const CDomeShape& shape);
    bool UpdatePending() const { return m_debounce.isActive(); }

    // The dome name for the include file that POV-Ray reads.
    void SetDomeName(const QString& name) { m_domeName = name; }
    // Where POV-Ray is; empty looks for "povray" on the search path.
    void SetPovrayPath(const QString& path);
    bool PovrayAvailable() const { return m_povray.has_value(); }

    // Renders the shown dome with POV-Ray, as the button does.
    void StartRender();
    void CancelRender();
    bool Rendering() const;

    // The file name a saved picture is offered under, from the dome name.
    QString PictureFileName() const;
    // Writes the picture shown, as POV-Ray made it, to path (replacing a
    // file there only by a whole picture); the reason when it cannot.
    std::optional<QString> SavePicture(const QString& path) const;

    // A control of the window's own at the right end of the pane's button
    // row; the pane takes ownership. A button there takes the focus as the
    // pane's own do.
    void AddTool(QWidget* tool);

    // What the pane's drawing area shows now.
    QImage Image() const;
    PreviewView* View() const { return m_view; }
    QPushButton* RenderButton() const { return m_renderButton; }
    QPushButton* SavePictureButton() const { return m_saveButton; }
    QLabel* Note() const { return m_note; }
    // The size a picture gets for the drawing area's current size.
    RenderSize PictureSize() const;

signals:
    // The drawing area shows a newly sampled shape.
    void shapeShown();
    // A render ended; ok when the picture is shown.
    void renderEnded(bool ok);
    // Save picture... was pressed: the window asks where, then calls
    // SavePicture.
    void savePictureRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void BuildLayout();
    void ShowPending();
    void UpdateNote();
    void UpdateRenderButton();
    void UpdateSaveButton();
    void StyleNote();
    void SetBusy(bool busy);
    void OnRenderProgress(int percent, const QString& stage);
    void OnRenderFinished(const QImage& picture, const QByteArray& png);
    void OnRenderFailed(const QString& reason);
    void OnRenderCancelled();

    PreviewView* m_view = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_renderButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QProgressBar* m_progress = nullptr;
    QHBoxLayout* m_buttonRow = nullptr;
    PovrayJob* m_job = nullptr;
    QObject* m_clickWithoutFocus = nullptr;  // the buttons' mnemonics click without taking the focus
    QTimer m_debounce;

    QByteArray m_picturePng;  // the last picture, as POV-Ray wrote it
    std::optional<CDomeShape> m_shown;
    std::optional<CDomeShape> m_pending;
    QString m_domeName;
    QString m_povraySetting;
    std::optional<std::filesystem::path> m_povray;
    QString m_stage;             // what POV-Ray is doing, while it works
    QString m_renderMessage;     // the last render's failure, until the next change
    bool m_renderStale = false;  // the shape changed while POV-Ray worked
};

}  // namespace cupolith
