// Every message box and file dialog of the window goes through a Prompter.
// The default calls the Qt static functions; tests install a scripted one
// that records titles and texts and returns prepared answers, so no real
// modal loop runs.
#pragma once

#include <QColor>
#include <QMessageBox>
#include <QString>

class QWidget;

class Prompter {
public:
    virtual ~Prompter() = default;

    virtual QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    virtual QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                                 QMessageBox::StandardButtons buttons = QMessageBox::Yes |
                                                                                        QMessageBox::No,
                                                 QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    virtual QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    virtual QMessageBox::StandardButton critical(QWidget *parent, const QString &title, const QString &text,
                                                 QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                 QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    virtual QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter);
    // `selectedFilter`, when given, receives the filter the user chose.
    virtual QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter, QString *selectedFilter = nullptr);
    virtual QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir);
    // One line of text; `ok` false when the user cancels.
    virtual QString getText(QWidget *parent, const QString &title, const QString &label, const QString &text,
                            bool *ok);
    // An invalid colour when the user cancels.
    virtual QColor getColor(const QColor &initial, QWidget *parent, const QString &title);
};

// The process-wide prompter: the Qt static functions unless a test replaced it.
Prompter &prompter();
// Installs `replacement` (not owned; nullptr restores the default).
void setPrompter(Prompter *replacement);
