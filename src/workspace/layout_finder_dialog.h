// Tools > Find Layout: runs the layout finder over the current source (the
// whole file, the hex view's selection or a typed byte range) off the GUI
// thread, lists the mesh suggestions, vertex streams and index streams with
// their scores, and for the selected position stream the other attributes
// inside its stride. Apply (or a double-click) hands the user's choice to the
// applier (the window's: the document takes it and the preview frames it); the dialog stays open so that
// the next suggestion can be tried.
#pragma once

#include "document/layout_choice.h"
#include "find/layout_finder.h"

#include <QDialog>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTimer;

class DlgLayoutFinder : public QDialog {
    Q_OBJECT

public:
    DlgLayoutFinder(const QString &source, bool bigEndian, QWidget *parent = nullptr);
    ~DlgLayoutFinder() override;

    // Offers the hex view's selection as the range (and makes it the range
    // in use); the typed range is prefilled with it.
    void setSelection(qint64 start, qint64 length);

    // Starts a scan of the range in use. A typed range that is not two
    // hexadecimal addresses, end after start, is refused with its reason in
    // the status line.
    void startScan();
    bool isScanning() const { return m_worker.joinable(); }
    const find::FindResult &result() const { return m_result; }
    QString statusText() const;

    using Choice = LayoutChoice;
    // The selected row of the current list: a mesh suggestion gives both
    // streams, a vertex or an index stream only its own part.
    std::optional<Choice> chosen() const;
    // The other attributes found for the selected row's position stream.
    const std::vector<find::AttributeSuggestion> &attributes() const { return m_attributes; }

    // Apply hands the choice to the applier and shows its answer; without
    // one Apply accepts the dialog.
    using Applier = std::function<bool(const Choice &, QString *error)>;
    void setApplier(Applier applier) { m_applier = std::move(applier); }
    void applyChosen();

signals:
    void scanFinished();

public slots:
    // Closing cancels a running scan.
    void reject() override;

private:
    void poll();
    void showResult();
    void cancelScan();
    void selectionChanged();
    void refreshButtons();
    void setStatus(const QString &text);
    // The vertex stream of the selected row (mesh or vertex stream list).
    const find::VertexStream *selectedVertexStream(int *index) const;
    int selectedEntry(const QTableWidget *table) const;

    QString m_source;
    bool m_bigEndian = false;
    qint64 m_selectionStart = 0;
    qint64 m_selectionLength = 0;
    QLabel *m_sourceLabel = nullptr;
    QRadioButton *m_whole = nullptr;
    QRadioButton *m_selection = nullptr;
    QLabel *m_selectionLabel = nullptr;
    QRadioButton *m_typed = nullptr;
    QLineEdit *m_start = nullptr;
    QLineEdit *m_end = nullptr;
    QPushButton *m_scan = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_apply = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_status = nullptr;
    QTabWidget *m_tabs = nullptr;
    QTableWidget *m_meshes = nullptr;
    QTableWidget *m_vertexStreams = nullptr;
    QTableWidget *m_indexStreams = nullptr;
    QTableWidget *m_attributeTable = nullptr;
    QLabel *m_attributeStatus = nullptr;
    QCheckBox *m_switchOff = nullptr;
    QTimer *m_timer = nullptr;
    Applier m_applier;

    std::thread m_worker;
    std::atomic<bool> m_cancelFlag{false};
    std::atomic<bool> m_done{false};
    std::atomic<int> m_permille{0};
    find::FindResult m_pending;
    find::FindResult m_result;
    // findAttributes per vertex stream, computed on first selection.
    std::map<int, std::vector<find::AttributeSuggestion>> m_attributeCache;
    std::vector<find::AttributeSuggestion> m_attributes;
    QString m_attributeError;
};
