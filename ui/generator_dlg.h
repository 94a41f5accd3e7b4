// The main window: every parameter of a dome, the commands Generate, Save,
// Load and Cancel, and the interlocks that keep the parameters consistent
// while the user edits. It owns the one dome record.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

#include "geometry/dome_shape.h"
#include "output/dome_writer.h"
#include "ui/preview_fields.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace cupolith {

class CDataExchange;
class CSpinButton;
class PreviewPane;
class UserPrompts;

class CGeneratorDlg : public QDialog {
    Q_OBJECT
public:
    explicit CGeneratorDlg(UserPrompts& prompts, QWidget* parent = nullptr);
    ~CGeneratorDlg() override;

    // Reading (true: fields to members, with checks; false reports a field
    // that failed) or refreshing (false: members to fields).
    bool UpdateData(bool saveAndValidate = true);

    // Selects the first entry whose item data is `data`, without raising a
    // selection change; leaves the selection alone when none matches.
    static void SelectByItemData(QComboBox* list, int data);

    const CDomeShape& Shape() const { return m_Shape; }

    // The live preview right of the controls.
    PreviewPane* Preview() const { return m_Preview; }
    // The record as Generate would write it from the fields as they read
    // now, read quietly (see PreviewFields); neither the members nor the
    // record change.
    CDomeShape PreviewShape();

    // The face format the Format group names; Generate writes it.
    FaceFormat FaceFormatChoice() const;

    // The members the fields exchange.
    std::uint32_t m_Sides = 5;
    double m_Parameter = 1.0;
    double m_Twist = 0.0;
    double m_Height = 0.5;
    double m_PerSide = 1.0;
    int m_Inverse = 0;
    // The record's product of the initial factors, 4 x (4 + 1), so that the
    // field agrees from the start with what Generate and Save use.
    std::uint32_t m_Meridian = 20;
    std::uint32_t m_Parallel = 40;
    int m_Smooth = 0;
    int m_Face = 1;
    int m_Wire = 1;
    std::uint32_t m_MainMeridian = 4;
    std::uint32_t m_SecondaryMeridian = 4;
    std::uint32_t m_MainParallel = 20;
    std::uint32_t m_SecondaryParallel = 1;
    int m_MainDiagonal = 0;
    int m_SecondaryDiagonal = 0;
    QString m_Name;

public slots:
    void OnOK();
    void OnSave();
    void OnLoad();
    void OnAbout();
    // Lets the user point at the POV-Ray program when it is not on PATH.
    void OnChoosePovray();

protected:
    void DoDataExchange(CDataExchange& dx);
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void CreateControls();
    void BindControls();
    void SetTabOrder();
    void ConnectHandlers();
    void OnInitDialog();
    void FillList(QComboBox* list, int catalogue);

    void OnSelchangeBase();
    void OnSelchangeSlope();
    void OnSelchangeWindow();
    void OnSelchange(QComboBox* list, std::int32_t& recordIndex);
    void OnFace();
    void OnWire();
    void ApplyCountStates();
    void OnChangeMainMeridian();
    void OnChangeSecondaryMeridian();
    void OnChangeMainParallel();
    void OnChangeSecondaryParallel();
    void OnChangeMeridian();
    void OnChangeParallel();
    bool OnDeltaposFaceSpin() const;
    bool OnDeltaposWireSpin() const;

    void CopyDialogToRecord(CDomeShape& shape) const;
    void CopyRecordToDialog();
    void WriteDome();
    void TellShortFile(const QString& path, std::size_t blockBytes);

    void CreatePreview();
    void CreateFaceFormatChoice();
    void ConnectPreview();
    void StartPreview();
    void ShowPreviewNow();
    void OnPreviewChange();

    QWidget* Control(int id) const;
    void SetReadOnly(QLineEdit* field, bool readOnly);

    UserPrompts& m_prompts;
    CDomeShape m_Shape;
    // The wall and the size of the print formats: the window's, not the
    // parameter file's.
    PrintSettings m_Print;
    int m_bReady = 0;

    // Controls bound by id.
    QComboBox* m_BaseList = nullptr;
    QComboBox* m_SlopeList = nullptr;
    QComboBox* m_WindowList = nullptr;
    QLineEdit* m_MeridianField = nullptr;
    QLineEdit* m_ParallelField = nullptr;
    QLineEdit* m_MainMeridianField = nullptr;
    QLineEdit* m_SecondaryMeridianField = nullptr;
    QLineEdit* m_MainParallelField = nullptr;
    QLineEdit* m_SecondaryParallelField = nullptr;
    CSpinButton* m_SidesSpin = nullptr;
    CSpinButton* m_MeridianSpin = nullptr;
    CSpinButton* m_ParallelSpin = nullptr;
    CSpinButton* m_MainMeridianSpin = nullptr;
    CSpinButton* m_SecondaryMeridianSpin = nullptr;
    CSpinButton* m_MainParallelSpin = nullptr;
    CSpinButton* m_SecondaryParallelSpin = nullptr;

    PreviewPane* m_Preview = nullptr;
    PreviewFields m_PreviewFields;  // the last good value of each field
};

}  // namespace cupolith
