// The data reorganizer window: a stand-alone tool that rewrites an indexed
// table as a plain sequence (reorganize/data_reorganizer.h does the work).
//
// The window keeps only its widgets; every run reads them afresh. Failures
// are shown as a warning box titled "Error"; a success is handed to the result
// listener, which the main window shows in its digest panel. The main
// window creates it once without a parent and shows it non-modally.
#pragma once

#include "reorganize/data_reorganizer.h"

#include <QMainWindow>

#include <functional>
#include <memory>

namespace Ui {
class DlgDataReorganizer;
}

class QLineEdit;

class DlgDataReorganizer : public QMainWindow {
    Q_OBJECT

public:
    explicit DlgDataReorganizer(QWidget *parent = nullptr);
    ~DlgDataReorganizer() override;

    // The location the two Path buttons open their dialog at: the working
    // directory at their first use in the process, then the absolute path of
    // the last chosen file. Shared by every reorganizer window.
    static QString rememberedLocation();

    // Receives the result text of every successful run ("Reorganized ...
    // into FILE."); the main window shows it in its digest panel.
    void setResultListener(std::function<void(const QString &)> listener) { m_resultListener = std::move(listener); }

private slots:
    void on_checkBox_toggled(bool checked);
    void on_pushButtonPath_clicked();
    void on_pushButtonPath2_clicked();
    void on_pushButtonInterpret_clicked();
    void on_pushButtonConvert_clicked();

private:
    // Runs the reorganizer with the form's inputs; with `text`, also
    // interprets the output into it. True on success.
    bool reorganize(QString *text = nullptr);
    ReorganizeParams formParams() const;
    ReorganizeInterpretation formInterpretation() const;
    void choosePath(QLineEdit *lineEdit);

    std::unique_ptr<Ui::DlgDataReorganizer> ui;
    std::function<void(const QString &)> m_resultListener;
};
