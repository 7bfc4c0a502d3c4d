// Checks that every input of a window is named by a label: the label is its buddy,
// its text is the input's accessible name, Alt and the label's underlined letter
// move the focus to it, and no two letters of the window (labels and buttons) clash.
#pragma once

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

namespace labels_test {

// The inputs a clerk types into or chooses in (a spin box's or combo box's own
// line edit belongs to it).
inline QList<QWidget*> InputsOf(QWidget* window) {
    QList<QWidget*> inputs;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window)) continue;
        QWidget* owner = w->parentWidget();
        const bool inner = qobject_cast<QAbstractSpinBox*>(owner) || qobject_cast<QComboBox*>(owner);
        const bool input = qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w);
        if ((qobject_cast<QLineEdit*>(w) && !inner) || input)
            inputs << w;
    }
    return inputs;
}

// A caption as it shows, without the marks of its underlined letter.
inline QString PlainCaption(QString text) {
    return text.replace(QLatin1String("&&"), QLatin1String("\x01")).remove(u'&').replace(u'\x01', u'&');
}

// `window` must be shown; `expected` is how many inputs it should have. The
// inputs named in `withoutLetter` (object names) may have a label without a
// letter, where the window's captions have too few letters for all.
inline void ExpectInputsNamedByLabels(QWidget* window, int expected, const QStringList& withoutLetter = {}) {
    const QList<QWidget*> inputs = InputsOf(window);
    EXPECT_EQ(inputs.size(), expected) << window->objectName().toStdString();

    QMap<QKeySequence, QString> letters;  // every mnemonic of the window, with its owner
    auto take = [&](const QString& text) {
        const QKeySequence letter = QKeySequence::mnemonic(text);
        if (letter.isEmpty()) return;
        EXPECT_FALSE(letters.contains(letter))
            << "\"" << text.toStdString() << "\" and \"" << letters.value(letter).toStdString() << "\" share a letter";
        letters.insert(letter, text);
    };
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(window)) take(b->text());

    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    for (QWidget* input : inputs) {
        const std::string name = input->objectName().toStdString();
        QLabel* label = nullptr;
        for (QLabel* l : window->findChildren<QLabel*>())
            if (l->buddy() == input) label = l;
        ASSERT_TRUE(label) << name << " has no label";
        take(label->text());
        EXPECT_TRUE(input->accessibleName().contains(PlainCaption(label->text()).trimmed()))
            << name << ": \"" << input->accessibleName().toStdString() << "\"";
        const QKeySequence letter = QKeySequence::mnemonic(label->text());
        if (letter.isEmpty() && withoutLetter.contains(input->objectName())) continue;
        EXPECT_FALSE(letter.isEmpty()) << name << ": \"" << label->text().toStdString() << "\" has no letter";
        if (letter.isEmpty()) continue;

        // Alt and the letter from somewhere else in the window reach the input.
        QWidget* elsewhere = input == inputs.first() ? inputs.last() : inputs.first();
        elsewhere->setFocus();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, letter[0].key(),
                        letter[0].keyboardModifiers());
        EXPECT_EQ(QApplication::focusWidget(), input) << name;
    }
}

}  // namespace labels_test
