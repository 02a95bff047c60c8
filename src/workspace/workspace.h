// The workspace: the live preview and hex view docks of the main window and
// what feeds them.
//
// Every edit of the panel (any field, check box, combo box or set list)
// restarts a 150 ms timer; when it runs out the panel is composed into a
// one-mesh list on the GUI thread and decoded on a worker thread
// (decodeLive, then the preview model). A newer edit cancels an older decode:
// each decode carries a generation number, a decode whose number is no longer
// the newest stops between its reads and its result is dropped.
//
// The hex view shows the source of the attribute last edited (its address
// field) and follows that field; its context menu writes an address back
// into the panel, relative to the vertex set's base where the panel's
// addressing is relative. A click on a listing line moves the hex view to the
// line's first value and highlights its vertex in the preview.
#pragma once

#include "model/parameter_list.h"
#include "scene/live_decode.h"
#include "workspace/preview_model.h"

#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>

class MainWindow;
class CHexDock;
class CPreviewDock;
class QAbstractSpinBox;
class QCheckBox;
class QSpinBox;
namespace Ui {
class MainWindow;
}

class CWorkspace : public QObject {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 150;

    CWorkspace(MainWindow &window, Ui::MainWindow &ui);
    ~CWorkspace() override;

    CPreviewDock *previewDock() const { return m_preview; }
    CHexDock *hexDock() const { return m_hex; }
    QCheckBox *listingAddressToggle() const { return m_listingAddresses; }

    // Restarts the debounce timer.
    void schedule();
    // Composes and starts a decode at once (the timer's timeout).
    void decodeNow();
    // The next result shown resets the preview's camera to frame it (a
    // layout the finder filled in is a new mesh, not an edit of the old one).
    // Decodes already started do not count.
    void frameNextResult();
    bool decodePending() const { return m_debounce.isActive() || m_running > 0; }
    // Generation of the result shown last (0: none yet).
    quint64 shownGeneration() const { return m_shown; }
    const LiveDecodeResult &lastResult() const { return m_lastResult; }

    // The address field of `kind` and the absolute offset it names.
    QSpinBox *addressField(SpanKind kind) const;
    std::optional<qint64> absoluteAddress(SpanKind kind) const;
    // Writes `offset` into the field of `kind` (relative to the base where
    // the panel's addressing is); false with a note in the hex dock when the
    // offset cannot be written there.
    bool setAddressFromOffset(SpanKind kind, qint64 offset);
    // A listing line: its byte address (when the line carries one) moves the
    // hex view, its vertex is highlighted in the preview.
    void showListingLine(const QString &line);

signals:
    void resultShown();

private:
    struct Input;
    std::shared_ptr<Input> gather();
    void takeResult(quint64 generation, const std::shared_ptr<LiveDecodeResult> &result,
                    const std::shared_ptr<PreviewModel> &model);
    void followField(SpanKind kind);
    void connectEdits();
    void refreshHexSource();

    MainWindow &m_window;
    Ui::MainWindow &m_ui;
    CPreviewDock *m_preview = nullptr;
    CHexDock *m_hex = nullptr;
    QCheckBox *m_listingAddresses = nullptr;
    QTimer m_debounce;
    QThreadPool m_pool;
    std::shared_ptr<std::atomic<quint64>> m_generation;
    int m_running = 0;
    quint64 m_shown = 0;
    bool m_layoutShown = false;
    bool m_frameNext = false;
    quint64 m_frameAfter = 0;
    bool m_writingAddress = false;
    LiveDecodeResult m_lastResult;
    ParameterList m_lastList;
};

// Adds the workspace docks to the main window (called by its constructor).
CWorkspace *installWorkspace(MainWindow &window, Ui::MainWindow &ui);
