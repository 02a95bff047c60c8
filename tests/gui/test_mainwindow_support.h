// Helpers shared by the main window tests: a window in a private application
// folder with a scripted prompter, widget lookup by object name, and answers
// for the modal dialogs that do not go through the prompter.
#pragma once

#include "app/mainwindow.h"
#include "fixtures/scripted_prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

template <typename T>
T *child(QObject *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no %s named %s", T::staticMetaObject.className(), name);
    return found;
}

// Runs `action` on the next modal dialog once its own event loop runs.
inline void onNextModal(std::function<void(QWidget *)> action)
{
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action, tries] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
            return;
        }
        if (++*tries > 1000) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// Answers the next text input dialog with `text`, or cancels it.
inline void answerTextInput(const QString &text, bool cancel = false)
{
    onNextModal([text, cancel](QWidget *w) {
        auto *dialog = qobject_cast<QInputDialog *>(w);
        if (!dialog)
            qFatal("expected a text input dialog, got %s", w->metaObject()->className());
        if (cancel) {
            dialog->reject();
            return;
        }
        dialog->setTextValue(text);
        dialog->accept();
    });
}

// What the last text input dialog showed.
struct TextInputSeen {
    QString title;
    QString label;
    QString text;
};

inline void answerTextInputSeeing(TextInputSeen *seen, const QString &text)
{
    onNextModal([seen, text](QWidget *w) {
        auto *dialog = qobject_cast<QInputDialog *>(w);
        if (!dialog)
            qFatal("expected a text input dialog");
        seen->title = dialog->windowTitle();
        seen->label = dialog->labelText();
        seen->text = dialog->textValue();
        dialog->setTextValue(text);
        dialog->accept();
    });
}

// Answers the next input-and-switch dialog: the text, the switch, OK or Cancel.
inline void answerInputAndSwitch(const QString &text, bool switchOn, bool ok = true, QString *seenTitle = nullptr,
                                 QString *seenText = nullptr)
{
    onNextModal([=](QWidget *w) {
        auto *dialog = qobject_cast<QDialog *>(w);
        if (!dialog || !w->inherits("CInputAndSwitchDialog"))
            qFatal("expected the input and switch dialog, got %s", w->metaObject()->className());
        auto *lineEdit = child<QLineEdit>(dialog, "lineEdit");
        if (seenTitle)
            *seenTitle = dialog->windowTitle();
        if (seenText)
            *seenText = lineEdit->text();
        if (!ok) {
            dialog->reject();
            return;
        }
        lineEdit->setText(text);
        child<QCheckBox>(dialog, "checkBox")->setChecked(switchOn);
        child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
}

// A main window in its own application folder, with a scripted prompter.
struct WindowFixture {
    QTemporaryDir appDir;
    ScriptedPrompter prompts;
    std::unique_ptr<MainWindow> window;

    WindowFixture()
    {
        QStandardPaths::setTestModeEnabled(true);
        window = std::make_unique<MainWindow>(appDir.path());
    }

    MainWindow &w() { return *window; }
    template <typename T>
    T *get(const char *name)
    {
        return child<T>(window.get(), name);
    }
    void click(const char *button) { get<QPushButton>(button)->click(); }
    void rightClick(const char *button)
    {
        QMetaObject::invokeMethod(get<QPushButton>(button), "rightClicked");
    }
    QString digest() { return get<QPlainTextEdit>("plainTextEditDigest")->toPlainText(); }
    QStringList items(const char *combo)
    {
        QStringList texts;
        auto *box = get<QComboBox>(combo);
        for (int i = 0; i < box->count(); ++i)
            texts.append(box->itemText(i));
        return texts;
    }
    void setShared(const QString &path = QStringLiteral("/data/source.bin")) { window->setSharedSource(path); }
};
