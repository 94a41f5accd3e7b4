// The main window: every parameter of a dome, the commands Generate, Save,
// Load and Cancel, and the interlocks that keep the parameters consistent
// while the user edits. It owns the one dome record.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "formats/face_format.h"
#include "geometry/dome_shape.h"
#include "params/dome_fields.h"
#include "params/grid_rules.h"
#include "ui/app_settings.h"
#include "ui/name_bytes.h"
#include "ui/undo_history.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QProgressDialog;
class QMenuBar;
class QPushButton;

namespace cupolith {

class CDataExchange;
class CSpinButton;
class CWindowPage;
class FocusRings;
class PreviewPane;
class UserPrompts;

// The rows of the print formats' settings (the wall, the foot): numbers and
// switches that neither the .DOM block keeps nor the dome's shape follows.
// The user's settings keep them instead.
bool IsPrintSetting(const DomeField& field);

class CGeneratorDlg : public QDialog {
    Q_OBJECT
public:
    explicit CGeneratorDlg(UserPrompts& prompts, QWidget* parent = nullptr);
    ~CGeneratorDlg() override;

    // Whether a reading checks the settings of the print formats (the wall),
    // which only a Generate of a print format uses: otherwise a value they
    // refuse stops nothing and leaves their last good one.
    enum class PrintSettings { Unchecked, Checked };

    // Reading (true: fields to members, with checks; false reports a field
    // that failed) or refreshing (false: members to fields).
    bool UpdateData(bool saveAndValidate = true, PrintSettings print = PrintSettings::Unchecked);

    // Selects the first entry whose item data is `data`, without raising a
    // selection change; leaves the selection alone when none matches.
    static void SelectByItemData(QComboBox* list, int data);

    const CDomeShape& Shape() const { return m_Shape; }

    // The live preview right of the controls.
    PreviewPane* Preview() const { return m_Preview; }
    // What holds the controls and the preview at their places, in the
    // window's scroll area (ui/window_page.h).
    QWidget* ControlsPage() const;
    // What the template lays out, under the menu bar: the page.
    QWidget* DialogArea() const { return ControlsPage(); }
    QMenuBar* MenuBar() const { return m_MenuBar; }
    // The record as Generate would write it from the fields as they read
    // now, read quietly: from the texts as they stand while the user types,
    // without a word to the user or a focus change; a text that does not
    // read, or a number the next reading would refuse, keeps the last good
    // value. Neither m_Fields nor the record change.
    CDomeShape PreviewShape();

    // Opens a parameter file as Load does, without the chooser: its values
    // fill the window and the next include file goes beside it. From the
    // command line and a drop on the window. Like every command that
    // replaces the values, it asks first while they are unsaved.
    void OpenFile(const QString& path);
    // Loads the preset of that name as Load would, except that the
    // current folder stays where it is: a preset lives among the
    // program's own files, where no include file belongs.
    void OpenPreset(const QString& name);

    // Whether the values differ from those of the last save, load or the
    // start: what the title's mark shows and closing asks about.
    bool HasUnsavedValues();
    // The window's context menu: the recent files, then About.
    void FillContextMenu(QMenu& menu);
    // The recent files, each opening its file; disabled when there are none.
    void FillRecentMenu(QMenu& recent);

    // One committed change back or forward (Ctrl+Z, Ctrl+Shift+Z).
    void Undo();
    void Redo();

    // The face format the Format group names; Generate writes it.
    FaceFormat FaceFormatChoice() const;

    // What the fields hold, in the record's own form (params/dome_fields.h):
    // every count, number and switch the window shows, read by UpdateData
    // (true) and shown by UpdateData(false). Its defaults are the record's.
    CDomeShape m_Fields;
    QString m_Name;
    // The name line of the last file loaded, saved back as it came while
    // the name is not edited.
    LoadedName m_LoadedName;
    // Called at each step of Generate's writer with its progress window,
    // before Cancel is heard; empty in the program. A test holds the writer
    // here until the window has come up, whatever the machine's speed.
    std::function<void(QProgressDialog&)> m_ProgressStepHook;

public slots:
    void OnOK();
    // The Save button and Save As: asks where, every time.
    void OnSave();
    // File > Save: into the file last saved or loaded, asking only when
    // there is none.
    void OnSaveFile();
    void OnLoad();
    void OnAbout();
    // Opens the manual that came with the program.
    void OnManual();
    // Lets the user point at the POV-Ray program when it is not on PATH.
    void OnChoosePovray();
    // Escape, Cancel and the close box: asks first when values are unsaved.
    void reject() override;
    void done(int result) override;

protected:
    void DoDataExchange(CDataExchange& dx, PrintSettings print = PrintSettings::Unchecked);
    static void ReadPrintSetting(CDataExchange& dx, QLineEdit* control, const DomeField& field, CDomeShape& fields,
                                 PrintSettings print);
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void CreateControls();
    void SetTabOrder();
    void NameControls();
    void SetUpFocusRings();
    int FocusRingOf(const QWidget& control) const;
    void ConnectHandlers();
    void OnInitDialog();
    void FillList(const DomeField& field);
    void SelectEntries();

    void OnSelchange(const DomeField& field);
    void OnOutputClick(std::int32_t CDomeShape::*clicked);
    void ApplyCountStates();
    void OnChangeFactor(const TotalRule& rule, std::uint32_t CDomeShape::*factor);
    void OnChangeTotal(const TotalRule& rule);
    bool OnDeltaposFaceSpin() const;
    bool OnDeltaposWireSpin() const;

    void CopyDialogToRecord(CDomeShape& shape) const;
    void CopyRecordToDialog();
    void WriteDome();
    void TellShortFile(const QString& path, std::size_t blockBytes);
    void TellRefusedValues(const QString& path);
    enum class FolderFollows { Yes, No };
    void LoadFile(const QString& path, FolderFollows folder);

    void SetUpRenderKeys();
    void CreateMenuBar();
    void CreateFileMenu();
    void CreateEditMenu();
    void CreateHelpMenu();
    enum class SaveWhere { Ask, CurrentFile };
    void SaveValues(SaveWhere where);
    void CreatePresetsButton();
    void AcceptFileDrops();

    void SetUpDesktop();
    void AllowResizing();
    void RestoreSettings();
    void RememberFormatChoice();
    void RememberPovray(const QString& path);
    void RestorePrintSettings();
    void RememberPrintSettings();
    void ConnectPrintSettings();
    QString ChooserFolder() const;
    QString NameText() const;
    QByteArray CurrentValues();
    // After a start, save or load: these values are kept; `file` (empty for
    // none, as at the start or after a preset) names them in the title.
    void KeepValues(const QString& file);
    void ShowTitle();
    bool MayDiscardValues();
    void OpenRecent(const QString& file);

    // What undo brings back: what each control shows, in template order,
    // and the values behind it. Steps differ when the controls do.
    struct WindowState {
        QStringList shown;
        CDomeShape record;
        CDomeShape fields;
        QString name;
        LoadedName loadedName;
        bool operator==(const WindowState& other) const { return shown == other.shown; }
    };
    void SetUpUndo();
    static bool IsUndoKey(const QKeyEvent& key);
    WindowState CurrentState() const;
    void ShowState(const WindowState& state);
    void CommitStep();

    void CreatePreview();
    void CreateFaceFormatChoice();
    void ConnectPreview();
    void StartPreview();
    void ShowPreviewNow();
    void OnPreviewChange();

    // Where the controls are: the dialog area once the menu bar is there.
    QWidget* Control(int id) const;
    QLineEdit* FieldControl(std::uint32_t CDomeShape::*member) const;
    CSpinButton* SpinOf(const DomeField& field) const;
    void SetReadOnly(QLineEdit* field, bool readOnly);

    UserPrompts& m_prompts;
    CDomeShape m_Shape;
    int m_bReady = 0;

    CWindowPage* m_Page = nullptr;
    QMenuBar* m_MenuBar = nullptr;
    PreviewPane* m_Preview = nullptr;
    // The last good value of each field, as the preview read it.
    CDomeShape m_PreviewFields;

    AppSettings m_settings;
    QByteArray m_KeptValues;  // the parameter file of the last save, load or the start
    QString m_File;           // the file last saved or loaded; empty for none
    UndoHistory<WindowState> m_History;
    std::unique_ptr<FocusRings> m_FocusRings;
};

}  // namespace cupolith
