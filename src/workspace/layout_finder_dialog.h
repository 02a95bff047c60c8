// Tools > Find Layout: runs the layout finder over the current source (or a
// typed byte range of it) off the GUI thread, lists the mesh suggestions with
// their scores, and fills the panel with the chosen one.
#pragma once

#include "find/layout_finder.h"

#include <QDialog>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

class CHexSpinBox;
class MainWindow;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;

class DlgLayoutFinder : public QDialog {
    Q_OBJECT

public:
    DlgLayoutFinder(const QString &source, bool bigEndian, QWidget *parent = nullptr);
    ~DlgLayoutFinder() override;

    // Starts a scan of the source (the typed range when "Range" is checked).
    void startScan();
    bool isScanning() const { return m_worker.joinable(); }
    const find::FindResult &result() const { return m_result; }

    struct Choice {
        find::VertexStream vertices;
        find::IndexStream indices;
    };
    // The mesh suggestion of the selected row.
    std::optional<Choice> chosen() const;

signals:
    void scanFinished();

private:
    void poll();
    void showResult();
    void cancelScan();

    QString m_source;
    bool m_bigEndian = false;
    QLabel *m_sourceLabel = nullptr;
    QCheckBox *m_range = nullptr;
    CHexSpinBox *m_start = nullptr;
    CHexSpinBox *m_end = nullptr;
    QPushButton *m_scan = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_apply = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_status = nullptr;
    QTableWidget *m_table = nullptr;
    QTimer *m_timer = nullptr;

    std::thread m_worker;
    std::atomic<bool> m_cancelFlag{false};
    std::atomic<bool> m_done{false};
    std::atomic<int> m_permille{0};
    find::FindResult m_pending;
    find::FindResult m_result;
};

// Fills the panel of `window` (found by its widgets' object names): vertex
// count, position record (absolute address, stride, type), polygon vertex
// index count, address, index type, encoding, excess bytes, restart flag and
// the byte order.
void applyLayoutToPanel(QWidget *window, const DlgLayoutFinder::Choice &choice, bool bigEndian);

// Adds Tools > Find Layout to the main window.
void installLayoutFinder(MainWindow &window);
