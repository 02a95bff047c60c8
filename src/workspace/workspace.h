// The workspace: the live preview and hex view docks and what feeds them,
// all driven by the LayoutDocument.
//
// Every change of the draft, the list, the sources or the unit divisor
// restarts a 150 ms timer; when it runs out the draft is composed into a
// one-mesh list exactly as Export composes it (LayoutDocument::compose with
// ComposeUse::WholeMesh and the same check options) and decoded on a worker
// thread (decodeLive, then the preview model). A newer change cancels an
// older decode: each decode carries a generation number, a decode whose
// number is no longer the newest stops between its reads and its result is
// dropped. The worker gets a copy of everything it reads; only the GUI
// thread touches the document and the widgets.
//
// The hex view shows the source of the document's current attribute and
// follows the attribute whose address changed last; its context menu writes
// an address back into the draft, relative to the vertex set's base where
// the panel's addressing is relative. A listing line moves the hex view to
// the line's first value and highlights its vertex in the preview without
// decoding anything.
#pragma once

#include "workspace/listing_index.h"
#include "document/layout_document.h"
#include "model/parameter_list.h"
#include "scene/live_decode.h"
#include "workspace/preview_model.h"

#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

class CHexDock;
class CPreviewDock;
class QCheckBox;
class QWidget;

class CWorkspace : public QObject {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 150;

    // The docks are created as children of `dockParent` (the main window,
    // which places them).
    CWorkspace(LayoutDocument &document, QWidget *dockParent);
    ~CWorkspace() override;

    CPreviewDock *previewDock() const { return m_preview; }
    CHexDock *hexDock() const { return m_hex; }
    // Whether listing lines start with byte addresses (the hex dock's toggle).
    bool listingByteAddresses() const;
    // The file the hex view shows (its selection, the document's, lies in it).
    QString hexSource() const;

    // Restarts the debounce timer.
    void schedule();
    // Composes and starts a decode at once (the timer's timeout).
    void decodeNow();
    // The next result shown resets the preview's camera to frame it (a new
    // mesh, not an edit of the old one). Decodes already started do not count.
    void frameNextResult();
    bool decodePending() const { return m_debounce.isActive() || m_running > 0; }
    // Generation of the result shown last (0: none yet) and decodes started.
    quint64 shownGeneration() const { return m_shown; }
    quint64 decodesStarted() const { return m_started; }
    const LiveDecodeResult &lastResult() const { return m_lastResult; }
    // The one-mesh list the last decode composed.
    const ParameterList &lastComposedList() const { return m_lastList; }

    // Writes `offset` as the address of `kind` (relative to the base where
    // the panel's addressing is); false with a note in the hex dock when the
    // offset cannot be written there.
    bool setAddressFromOffset(SpanKind kind, qint64 offset);
    // The listing now shown (empty: none): what each of its lines names is
    // taken here, once.
    void setListing(QStringView listing);
    // Line `line` of that listing (0 = the first) was clicked: its byte
    // address (when the line carries one) moves the hex view, its vertex is
    // highlighted in the preview. Nothing is read, composed or decoded.
    void showListingLine(qint64 line);

signals:
    void resultShown();
    // The hex view's context menu asked to scan its selection for a layout.
    void findLayoutRequested();

private:
    struct Input;
    std::shared_ptr<Input> gather();
    void takeResult(quint64 generation, const std::shared_ptr<LiveDecodeResult> &result,
                    const std::shared_ptr<PreviewModel> &model);
    void draftChanged(DraftParts parts);
    void followAttribute(SpanKind kind);
    void refreshHexSource();
    std::array<std::optional<qint64>, kSpanKindCount> addresses() const;

    LayoutDocument &m_doc;
    ListingIndex m_listing;
    CPreviewDock *m_preview = nullptr;
    CHexDock *m_hex = nullptr;
    QCheckBox *m_listingAddresses = nullptr;
    QTimer m_debounce;
    QThreadPool m_pool;
    std::shared_ptr<std::atomic<quint64>> m_generation;
    int m_running = 0;
    quint64 m_shown = 0;
    quint64 m_started = 0;
    bool m_layoutShown = false;
    bool m_frameNext = false;
    quint64 m_frameAfter = 0;
    bool m_writingAddress = false;
    std::array<std::optional<qint64>, kSpanKindCount> m_addresses;
    LiveDecodeResult m_lastResult;
    ParameterList m_lastList;
};
