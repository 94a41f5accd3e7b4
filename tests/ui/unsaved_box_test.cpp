// The real box that asks about unsaved values, not the tests' scripted
// answers: shown offscreen, answered with a key as a user answers it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <string>

#include "ui/user_prompts.h"

using namespace cupolith;

namespace {

const UnsavedQuestion kQuestion{QStringLiteral("Cupolith"), QStringLiteral("Save the changed values?"),
                                QStringLiteral("They are lost otherwise.")};

std::string NameOf(UnsavedAnswer answer) {
    switch (answer) {
        case UnsavedAnswer::Save: return "Save";
        case UnsavedAnswer::Discard: return "Discard";
        case UnsavedAnswer::Cancel: return "Cancel";
    }
    return "another answer";
}

// What the box showed before it was answered.
struct SeenBox {
    bool shown = false;
    bool closedByTest = false;  // the key did nothing
    QString caption;
    QStringList labels;
    QStringList buttons;
};

// Asks through the real box and, once it is the active window, presses
// `key` where the keyboard's focus is in it. A box that never comes up, or
// that the key leaves up, is closed after a bound of ticks, so that the
// test fails instead of waiting for good.
UnsavedAnswer AnswerWithKey(Qt::Key key, Qt::KeyboardModifiers modifiers, SeenBox& seen) {
    constexpr int kTicks = 2000;
    int ticks = 0;
    QTimer presser;
    QObject::connect(&presser, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        const bool ready = box != nullptr && box->isVisible() && box->isActiveWindow();
        if (!ready || seen.shown) {
            if (++ticks <= kTicks) return;
            seen.closedByTest = true;
            presser.stop();
            if (box != nullptr)
                box->reject();
            else
                QApplication::closeAllWindows();
            return;
        }
        seen.shown = true;
        ticks = 0;
        seen.caption = box->windowTitle();
        for (const QLabel* label : box->findChildren<QLabel*>())
            if (!label->text().isEmpty()) seen.labels << label->text();
        for (const QAbstractButton* button : box->buttons()) seen.buttons << button->text();
        seen.buttons.sort();
        QWidget* target = box->focusWidget() != nullptr ? box->focusWidget() : box;
        QTest::keyClick(target, key, modifiers);
    });
    presser.start(5);
    QtUserPrompts prompts;
    return prompts.AskAboutUnsaved(nullptr, kQuestion);
}

// Return takes the default, Save; Escape cancels; Alt and the underlined
// letter choose their button.
TEST(UnsavedBox, KeysChooseTheirAnswersAndReturnSaves) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        UnsavedAnswer answer;
    };
    const Case cases[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, UnsavedAnswer::Save},
        {"Enter", Qt::Key_Enter, Qt::KeypadModifier, UnsavedAnswer::Save},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, UnsavedAnswer::Cancel},
        {"Alt+D", Qt::Key_D, Qt::AltModifier, UnsavedAnswer::Discard},
        {"Alt+S", Qt::Key_S, Qt::AltModifier, UnsavedAnswer::Save},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeenBox seen;
        const UnsavedAnswer answer = AnswerWithKey(c.key, c.modifiers, seen);
        ASSERT_TRUE(seen.shown);
        EXPECT_FALSE(seen.closedByTest);
        EXPECT_EQ(NameOf(answer), NameOf(c.answer));
        EXPECT_EQ(seen.caption, kQuestion.caption);
        EXPECT_TRUE(seen.labels.contains(kQuestion.text)) << seen.labels.join('|').toStdString();
        EXPECT_TRUE(seen.labels.contains(kQuestion.informative)) << seen.labels.join('|').toStdString();
        EXPECT_EQ(seen.buttons, (QStringList{"&Discard", "&Save", "Cancel"}));
    }
}

}  // namespace
