// A main window on screen in its own temporary current folder, with no
// settings kept from before, and the helpers the tests use to reach its controls by id and to type into them.
#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "tests/ui/scripted_prompts.h"
#include "ui/generator_dlg.h"
#include "ui/spin_button.h"

namespace cupolith {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        m_previousFolder = QDir::currentPath();
        QDir::setCurrent(m_folder.path());
        // Each test starts as a first run: nothing kept from another test.
        ClearSettings();
        OpenWindow();
    }

    void TearDown() override {
        m_dialog.reset();
        QDir::setCurrent(m_previousFolder);
    }

    void OpenWindow() {
        m_dialog = std::make_unique<CGeneratorDlg>(m_prompts);
        m_dialog->show();
        m_dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dialog.get()));
    }

    // The run's own settings (tests/ui/ui_test_main.cpp), as a new user has them.
    static void ClearSettings() { QSettings(QStringLiteral("Cupolith"), QStringLiteral("Cupolith")).clear(); }

    CGeneratorDlg& Dialog() { return *m_dialog; }
    const CDomeShape& Shape() { return m_dialog->Shape(); }

    template <typename T>
    T* Find(const QString& name) {
        T* widget = m_dialog->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    QLineEdit* Field(int id) { return Find<QLineEdit>(QStringLiteral("field%1").arg(id)); }
    CSpinButton* Spin(int id) { return Find<CSpinButton>(QStringLiteral("spin%1").arg(id)); }
    QCheckBox* Check(int id) { return Find<QCheckBox>(QStringLiteral("check%1").arg(id)); }
    QComboBox* List(int id) { return Find<QComboBox>(QStringLiteral("list%1").arg(id)); }
    QPushButton* Button(int id) { return Find<QPushButton>(QStringLiteral("button%1").arg(id)); }

    QString Text(int id) { return Field(id)->text(); }

    // Selects the field's whole text and types over it, key by key.
    void TypeInto(int id, const QString& text) {
        QLineEdit* field = Field(id);
        field->setFocus();
        field->selectAll();
        for (QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClicks(field, QString(c));
            } else {  // QTest has no key codes beyond ASCII: send the text
                QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
        }
    }

    // Empties the field the way a user does: select all, Backspace.
    void Empty(int id) {
        QLineEdit* field = Field(id);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
    }

    void ClickSpin(int id, int direction) {
        CSpinButton* spin = Spin(id);
        const QRect half = direction > 0 ? spin->UpRect() : spin->DownRect();
        QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, half.center());
    }

    void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center()); }

    QString FolderPath(const QString& file = {}) { return QDir(m_folder.path()).filePath(file); }

    ScriptedPrompts m_prompts;
    QTemporaryDir m_folder;
    QString m_previousFolder;
    std::unique_ptr<CGeneratorDlg> m_dialog;
};

}  // namespace cupolith
