// What the window's action groups share: their texts keep the window's
// translation context, their actions are made the same way, and no output of
// theirs may replace a file the list reads.
#pragma once

#include "model/parameter_list.h"
#include "widgets/prompter.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QKeySequence>
#include <QString>
#include <QStringList>

inline QString windowText(const char *text) { return QCoreApplication::translate("MainWindow", text); }

// An action of a group: `text` is looked up in the window's context; an
// empty `shortcut` leaves the action without one.
inline QAction *makeWindowAction(QObject *group, const char *objectName, const char *text, const char *shortcut = "")
{
    auto *action = new QAction(windowText(text), group);
    action->setObjectName(QLatin1String(objectName));
    if (*shortcut)
        action->setShortcut(QKeySequence(QLatin1String(shortcut)));
    return action;
}

// The source files a list reads.
inline QStringList listSourceFiles(const ParameterList &list)
{
    QStringList files{list.SharedSource};
    for (const QString &source : list.SourceFiles)
        files << source;
    return files;
}

// The question before an output replaces `path`, which no file dialog asked
// about (a name the dialog returned got an extension added). No is the default.
inline bool confirmReplaceFile(QWidget *window, const QString &path)
{
    return prompter().question(window, windowText("Notification"),
                               windowText("%1 already exists. Would you like to replace it?")
                                   .arg(QDir::toNativeSeparators(path)),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}
