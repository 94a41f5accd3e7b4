// The main window's menu bar (File, Edit, Help) above the template, and
// its keyboard beyond the template: the render's Cancel on the Tab key's
// path while POV-Ray works.
#include <QDesktopServices>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QUrl>

#include "ui/file_paths.h"
#include "ui/generator_dlg.h"
#include "ui/manual.h"
#include "ui/preview/preview_pane.h"
#include "ui/user_prompts.h"

namespace cupolith {

namespace {

QAction* AddCommand(QMenu* menu, const QString& text, const char* name, const QKeySequence& keys = {}) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys);
    return action;
}

}  // namespace

void CGeneratorDlg::SetUpRenderKeys() {
    // Shown only while POV-Ray works, and only then on the path: after the
    // template's last control, so that Shift+Tab from the first one reaches
    // it first. A click on it leaves the focus where the user types.
    QPushButton* cancel = m_Preview->CancelButton();
    cancel->setFocusPolicy(Qt::TabFocus);
    setTabOrder(Control(1035), cancel);
}

void CGeneratorDlg::CreateMenuBar() {
    // Above the page that holds the template's controls at their places, as
    // a menu sits above a dialog's client area.
    m_MenuBar = new QMenuBar(this);
    m_MenuBar->setObjectName(QStringLiteral("menuBar"));
    CreateFileMenu();
    CreateEditMenu();
    CreateHelpMenu();
    layout()->setMenuBar(m_MenuBar);
    // The window grows by the bar, so that the page keeps the template's size.
    if (!m_MenuBar->isNativeMenuBar()) {
        const QSize page = size();
        setFixedSize(page.width(), page.height() + m_MenuBar->sizeHint().height());
    }
}

void CGeneratorDlg::CreateFileMenu() {
    QMenu* file = m_MenuBar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("menuFile"));
    connect(AddCommand(file, QStringLiteral("&Open..."), "actionOpen", Qt::CTRL | Qt::Key_O), &QAction::triggered, this,
            &CGeneratorDlg::OnLoad);
    QMenu* recent = file->addMenu(QStringLiteral("Open &Recent"));
    recent->setObjectName(QStringLiteral("menuOpenRecent"));
    file->addSeparator();
    connect(AddCommand(file, QStringLiteral("&Save"), "actionSave", Qt::CTRL | Qt::Key_S), &QAction::triggered, this,
            &CGeneratorDlg::OnSaveFile);
    connect(AddCommand(file, QStringLiteral("Save &As..."), "actionSaveAs", Qt::CTRL | Qt::SHIFT | Qt::Key_S),
            &QAction::triggered, this, &CGeneratorDlg::OnSave);
    QAction* picture = AddCommand(file, QStringLiteral("Save &Picture..."), "actionSavePicture");
    connect(picture, &QAction::triggered, m_Preview->SavePictureButton(), &QPushButton::click);
    file->addSeparator();
    connect(AddCommand(file, QStringLiteral("&Quit"), "actionQuit", Qt::CTRL | Qt::Key_Q), &QAction::triggered, this,
            &QWidget::close);
    // The recent files as the settings have them now; a picture only once
    // POV-Ray has made one.
    connect(file, &QMenu::aboutToShow, this, [this, recent, picture] {
        FillRecentMenu(*recent);
        picture->setEnabled(m_Preview->SavePictureButton()->isEnabled());
    });
}

void CGeneratorDlg::CreateEditMenu() {
    // Alt+E is the Presets button's.
    QMenu* edit = m_MenuBar->addMenu(QStringLiteral("E&dit"));
    edit->setObjectName(QStringLiteral("menuEdit"));
    QAction* undo = AddCommand(edit, QStringLiteral("&Undo"), "actionUndo", Qt::CTRL | Qt::Key_Z);
    QAction* redo = AddCommand(edit, QStringLiteral("&Redo"), "actionRedo", Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    connect(undo, &QAction::triggered, this, &CGeneratorDlg::Undo);
    connect(redo, &QAction::triggered, this, &CGeneratorDlg::Redo);
    // Shown with what they would do; their keys work whatever the menu
    // showed last, since each does nothing at the end of the history.
    connect(edit, &QMenu::aboutToShow, this, [this, undo, redo] {
        CommitStep();
        undo->setEnabled(m_History.CanUndo());
        redo->setEnabled(m_History.CanRedo());
    });
    connect(edit, &QMenu::aboutToHide, this, [undo, redo] {
        undo->setEnabled(true);
        redo->setEnabled(true);
    });
}

void CGeneratorDlg::CreateHelpMenu() {
    QMenu* help = m_MenuBar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("menuHelp"));
    connect(AddCommand(help, QStringLiteral("&Manual"), "actionManual"), &QAction::triggered, this,
            &CGeneratorDlg::OnManual);
    connect(AddCommand(help, QStringLiteral("&About Cupolith"), "actionAbout", Qt::Key_F1), &QAction::triggered, this,
            &CGeneratorDlg::OnAbout);
}

void CGeneratorDlg::OnManual() {
    const std::optional<std::filesystem::path> manual = ManualFile();
    if (manual && QDesktopServices::openUrl(QUrl::fromLocalFile(FromPath(*manual)))) return;
    const QString detail = manual ? QStringLiteral("%1\n\nNo program to show it was found.").arg(FromPath(*manual))
                                  : QStringLiteral("It was not installed with the program.");
    m_prompts.Show(this, PromptMessage{PromptMessage::Kind::Warning, QStringLiteral("Cupolith"),
                                       QStringLiteral("The manual could not be opened."), detail});
}

}  // namespace cupolith
