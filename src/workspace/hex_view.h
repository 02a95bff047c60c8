// The hex view of a source file: address column, hex bytes and text, 16
// bytes a row. Only the visible rows are read (one positioned read per
// repaint), so a file of any size opens and scrolls at once and holds no
// memory beyond the view.
//
// The byte runs the panel's decoding read (AttributeSpans from the core,
// never computed here) are coloured per attribute, alternating shades
// element by element so each vertex stands out within its stride.
//   Left / Right, Up / Down, Page Up / Page Down: move the cursor by a byte,
//   a row, a page; Ctrl + Left / Right: by the current attribute's element
//   size; Ctrl + Up / Down: by its stride. The context menu sets the byte
//   under the cursor as the address of an attribute.
// A byte range is selected by a mouse drag, Shift + click or Shift with the
// movement keys (from the byte where the selection began to the cursor, both
// included); a plain click or movement ends it.
#pragma once

#include "scene/live_decode.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QFile>

#include <algorithm>
#include <memory>
#include <vector>

class QMenu;

class CHexView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kBytesPerRow = 16;

    explicit CHexView(QWidget *parent = nullptr);

    // False with errorString() when the file cannot be opened; the view is
    // then empty.
    bool setFile(const QString &path);
    QString fileName() const { return m_file.fileName(); }
    QString errorString() const { return m_error; }
    qint64 fileSize() const { return m_size; }

    void setSpans(std::vector<AttributeSpans> spans);
    const std::vector<AttributeSpans> &spans() const { return m_spans; }
    // The attribute whose element size, stride and type the keys and the
    // value column use.
    void setCurrentKind(SpanKind kind);
    SpanKind currentKind() const { return m_currentKind; }

    qint64 cursor() const { return m_cursor; }
    // Moves the cursor and scrolls it into view (clamped to the file).
    void goTo(qint64 offset);
    qint64 firstVisibleOffset() const;

    // The selected bytes [selectionStart, selectionStart + selectionLength);
    // length 0 when nothing is selected.
    bool hasSelection() const { return m_anchor >= 0; }
    qint64 selectionStart() const;
    qint64 selectionLength() const;
    // Selects `length` bytes at `start` (clamped to the file; the cursor goes
    // to the last one); length <= 0 clears the selection.
    void setSelection(qint64 start, qint64 length);
    void clearSelection();

    // The attribute kind whose span covers `offset` (the first in the list),
    // and the element's index within its run; -1 when none.
    int kindAt(qint64 offset, qint64 *element = nullptr) const;
    // Up to `count` bytes at `offset`.
    QByteArray bytesAt(qint64 offset, int count) const;

    static QColor kindColor(SpanKind kind, bool odd);
    // The context menu at the cursor: "Set 0x… as Address of" one attribute,
    // and with a selection "Find Layout in the Selection". `at`: the byte
    // the addresses name (-1: the cursor).
    std::unique_ptr<QMenu> createContextMenu(qint64 at = -1);
    // Element size and stride the keys step by.
    qint64 elementStep() const;
    qint64 strideStep() const;

signals:
    void cursorMoved(qint64 offset);
    // New spans, or another current kind: what the legend and the value at
    // the cursor show has changed.
    void spansChanged();
    // length 0: the selection ended.
    void selectionChanged(qint64 start, qint64 length);
    // The context menu: make `offset` the address of `kind`.
    void addressChosen(SpanKind kind, qint64 offset);
    // The context menu: make a read of the bytes at the selection (or the
    // cursor) the expression of a field: `target` -1 the vertex count, -2
    // the polygon vertex index count, else the address of that SpanKind;
    // `expression` "u32@0x1A0".
    void readChosen(int target, const QString &expression);
    // The context menu: scan the selection for a mesh layout.
    void findLayoutRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void addReadMenus(QMenu &menu, qint64 at, qint64 length);
    void updateScrollRange();
    void updateMetrics();
    int visibleRows() const;
    qint64 offsetAt(const QPoint &point) const;
    // The byte nearest to `point` (columns and rows clamped), for drags that
    // leave the bytes; -1 for an empty file.
    qint64 nearestOffsetAt(const QPoint &point) const;
    // Moves the cursor; `extend` keeps (or starts) the selection at the
    // cursor's old place, otherwise the selection ends.
    void moveCursor(qint64 offset, bool extend);
    bool selected(qint64 offset) const
    {
        return m_anchor >= 0 && offset >= std::min(m_anchor, m_cursor) && offset <= std::max(m_anchor, m_cursor);
    }
    // Fills kinds (one entry per byte of [start, start + count): kind * 2 +
    // parity, or -1).
    void spanMap(qint64 start, int count, std::vector<int> &kinds) const;

    mutable QFile m_file;
    qint64 m_size = 0;
    QString m_error;
    std::vector<AttributeSpans> m_spans;
    SpanKind m_currentKind = SpanKind::Positions;
    qint64 m_cursor = 0;
    qint64 m_anchor = -1;  // where the selection began; -1: none
    qint64 m_pressed = -1; // the byte a left-button drag started on
    int m_charWidth = 8;
    int m_lineHeight = 16;
};
