// Helpers of the action tests: a main window in its own application folder
// with a prompter that also records the start folders of the file dialogs,
// a recorder for the viewer starts, and setters for the panel's rows.
#pragma once

#include "test_mainwindow_support.h"

#include "fixtures/byte_fixture.h"
#include "model/preferences.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>

// A scripted prompter that also keeps the start folder of every file dialog.
class FolderRecordingPrompter : public ScriptedPrompter {
public:
    QStringList dialogFolders;
    QStringList dialogFilters;

    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter, QString *selectedFilter) override
    {
        dialogFolders.append(dir);
        dialogFilters.append(filter);
        return ScriptedPrompter::getSaveFileName(parent, caption, dir, filter, selectedFilter);
    }
};

struct ViewerStart {
    QString program;
    QStringList arguments;
    QString folder;
};

struct ActionsFixture {
    QTemporaryDir appDir;
    FolderRecordingPrompter prompts;
    std::unique_ptr<MainWindow> window;
    QList<ViewerStart> starts;

    explicit ActionsFixture(const Preferences *preferences = nullptr)
    {
        QStandardPaths::setTestModeEnabled(true);
        if (preferences)
            writePreferencesFile(appDir.path() + QStringLiteral("/QRN.cfg"), *preferences);
        window = std::make_unique<MainWindow>(appDir.path());
        window->viewerLauncher().setStarter(
            [this](const QString &program, const QStringList &arguments, const QString &folder) {
                starts.append({program, arguments, folder});
            });
        // The print tests compare the specified listing text: without the
        // byte address column (its own test switches it back on).
        get<QCheckBox>("checkBoxListingAddresses")->setChecked(false);
    }

    MainWindow &w() { return *window; }
    template <typename T>
    T *get(const char *name)
    {
        return child<T>(window.get(), name);
    }
    void click(const char *button) { get<QPushButton>(button)->click(); }
    void trigger(const char *action) { get<QAction>(action)->trigger(); }
    QString digest() { return get<QPlainTextEdit>("plainTextEditDigest")->toPlainText(); }
    QStringList items(const char *combo)
    {
        QStringList texts;
        auto *box = get<QComboBox>(combo);
        for (int i = 0; i < box->count(); ++i)
            texts.append(box->itemText(i));
        return texts;
    }
    QString listing() { return get<QPlainTextEdit>("plainTextEditDataInterpretation")->toPlainText(); }
    QString folder() const { return appDir.path() + QLatin1Char('/'); }
    QString preview() const { return folder() + QStringLiteral("Preview.FBX"); }

    void check(const char *name, bool on)
    {
        if (auto *box = window->findChild<QCheckBox *>(QLatin1String(name)))
            box->setChecked(on);
        else
            get<QGroupBox>(name)->setChecked(on);
    }
    void setValue(const char *name, int value) { get<QSpinBox>(name)->setValue(value); }
    void setText(const char *combo, const QString &text)
    {
        auto *box = get<QComboBox>(combo);
        const int index = box->findText(text);
        if (index < 0)
            qFatal("no item %s in %s", qPrintable(text), combo);
        box->setCurrentIndex(index);
    }
    // One attribute row: address, stride, type.
    void row(const char *kind, int address, int stride, const QString &type = QStringLiteral("Float"))
    {
        const QByteArray k(kind);
        setText(QByteArray("comboBox" + k + "Type").constData(), type);
        setValue(QByteArray("spinBox" + k + "Address").constData(), address);
        setValue(QByteArray("spinBox" + k + "Stride").constData(), stride);
    }
    // Only positions (and the skinning group off): the smallest vertex part.
    void positionsOnly(int vertexCount, int address = 0, int stride = 12)
    {
        for (const char *box : {"checkBoxNormals", "checkBoxTexcoords", "checkBoxColors", "groupBoxSkinningInfo"})
            check(box, false);
        setValue("spinBoxVertexCount", vertexCount);
        row("Position", address, stride);
    }
    // Triangle indices of UINT16 at `address`.
    void triangles(int indexCount, int address)
    {
        setText("comboBoxVertexIndexEncoding", QStringLiteral("Triangle"));
        setText("comboBoxVertexIndexDataType", QStringLiteral("UINT16"));
        setValue("spinBoxVertexIndexCount", indexCount);
        setValue("spinBoxVertexIndexAddress", address);
    }
    bool prompted(const QString &kind, const QString &title, const QString &text) const
    {
        for (const ScriptedPrompter::Call &call : prompts.calls)
            if (call.kind == kind && call.title == title && call.text == text)
                return true;
        return false;
    }
};
