#include "workspace/hex_view.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace {

constexpr qint64 kRow = CHexView::kBytesPerRow;

// Columns, in characters: "00000000:  " address, 16 x "00 " hex, a gap, text.
constexpr int kAddressChars = 12;
// With 16 bytes per row this is 49 characters, so the text part begins at character 12 + 49 = 61.
constexpr int kHexChars = 3 * CHexView::kBytesPerRow + 1;

QString hex2(unsigned char b)
{
    static const char digits[] = "0123456789ABCDEF";
    return QString(QLatin1Char(digits[b >> 4])) + QLatin1Char(digits[b & 15]);
}

}  // namespace

CHexView::CHexView(QWidget *parent) : QAbstractScrollArea(parent)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setFont(font);
    updateMetrics();
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), [this] { viewport()->update(); });
}

void CHexView::updateMetrics()
{
    // The font in use (the parents' size where the fixed font sets none):
    // what is painted and what a click maps to are measured alike.
    const QFontMetrics metrics(font());
    // At least 1, because the row count and the mapping of clicks divide by these two sizes.
    m_charWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char('0')));
    m_lineHeight = std::max(1, metrics.height());
    setMinimumWidth(m_charWidth * (kAddressChars + kHexChars + kRow + 4));
}

void CHexView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        updateMetrics();
        updateScrollRange();
        viewport()->update();
    }
    QAbstractScrollArea::changeEvent(event);
}

// Returns whether the file is open for reading. Setting the path that is already open changes
// nothing, so the cursor, the selection and the size read earlier stay. On failure the view is
// left empty and paintEvent shows m_error instead of bytes.
bool CHexView::setFile(const QString &path)
{
    if (m_file.isOpen() && m_file.fileName() == path)
        return true;
    m_file.close();
    m_file.setFileName(path);
    m_size = 0;
    m_error.clear();
    bool ok = !path.isEmpty() && m_file.open(QIODevice::ReadOnly);
    if (ok) {
        m_size = m_file.size();
    } else {
        m_error = path.isEmpty() ? tr("No source file.") : tr("Cannot open %1: %2").arg(path, m_file.errorString());
        m_file.close();
    }
    // Asked before the anchor is reset, but reported only at the end, so that a slot finds the new
    // file's size, cursor and scroll position in place.
    const bool hadSelection = hasSelection();
    m_cursor = 0;
    m_anchor = -1;
    m_pressed = -1;
    updateScrollRange();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    if (hadSelection)
        emit selectionChanged(0, 0);
    return ok;
}

void CHexView::setSpans(std::vector<AttributeSpans> spans)
{
    m_spans = std::move(spans);
    viewport()->update();
    emit spansChanged();
}

void CHexView::setCurrentKind(SpanKind kind)
{
    const bool changed = kind != m_currentKind;
    m_currentKind = kind;
    viewport()->update();
    if (changed)
        emit spansChanged();
}

int CHexView::visibleRows() const { return std::max(1, viewport()->height() / m_lineHeight); }

// The scroll bar counts rows; beyond INT_MAX rows one step covers several.
static qint64 rowsPerStep(qint64 rows) { return rows / INT_MAX + 1; }

void CHexView::updateScrollRange()
{
    // Rounds up so that a partly filled last row counts: 33 bytes make (33 + 15) / 16 = 3 rows.
    const qint64 rows = (m_size + kRow - 1) / kRow;
    // Up to 2147483646 rows a step is one row. With 3000000000 rows it is two, which keeps the
    // largest scroll value within an int.
    const qint64 step = rowsPerStep(rows);
    const qint64 last = std::max<qint64>(0, rows - visibleRows());
    verticalScrollBar()->setRange(0, static_cast<int>(last / step));
    verticalScrollBar()->setPageStep(visibleRows());
    verticalScrollBar()->setSingleStep(1);
}

qint64 CHexView::firstVisibleOffset() const
{
    const qint64 rows = (m_size + kRow - 1) / kRow;
    // Multiplies by the same step that updateScrollRange and moveCursor divide by; the three must
    // agree. The result is a multiple of kRow.
    return static_cast<qint64>(verticalScrollBar()->value()) * rowsPerStep(rows) * kRow;
}

void CHexView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

QByteArray CHexView::bytesAt(qint64 offset, int count) const
{
    if (!m_file.isOpen() || offset < 0 || offset >= m_size || count <= 0)
        return QByteArray();
    // Cut at the end of the file: of 100 bytes, a request for 32 at offset 96 reads 4. Callers
    // must go by the size of the returned array.
    const qint64 n = std::min<qint64>(count, m_size - offset);
    if (!m_file.seek(offset))
        return QByteArray();
    return m_file.read(n);
}

// Fills one entry for each byte from start: -1 where no span lies, otherwise kind * 2 plus 1 for
// an odd element. Kind 2 with element 5 gives 5, which paintEvent splits again into 5 / 2 = 2 and
// odd. The parity sets neighbouring elements apart by shade.
void CHexView::spanMap(qint64 start, int count, std::vector<int> &kinds) const
{
    kinds.assign(static_cast<std::size_t>(std::max(count, 0)), -1);
    const qint64 end = start + count;
    // Later kinds do not paint over earlier ones: walk in reverse.
    for (auto s = m_spans.rbegin(); s != m_spans.rend(); ++s) {
        const int kind = static_cast<int>(s->Kind);
        for (const ReadSpan &run : s->Runs) {
            if (run.Count <= 0 || run.Bytes <= 0 || run.end() <= start || run.Start >= end)
                continue;
            // Jumps over the elements that end before the window, so that painting far into a long
            // run stays quick. With Start 100, Bytes 12, Stride 32 and a window at 1000, k becomes
            // 888 / 32 = 27; that element ends at 976, and the next one, at 996, is the first to
            // reach in. Rounding down may begin an element early but skips none that is needed.
            qint64 k = 0;
            if (run.Stride > 0 && start > run.Start + run.Bytes)
                k = (start - run.Start - run.Bytes) / run.Stride;
            // Without a positive stride only element 0 is marked, whatever Count says; kindAt
            // treats such a run the same way.
            const qint64 lastElement = run.Stride > 0 ? run.Count : 1;
            for (; k < lastElement; ++k) {
                const qint64 first = run.Start + k * run.Stride;
                if (first >= end)
                    break;
                const qint64 from = std::max(first, start);
                const qint64 to = std::min(first + run.Bytes, end);
                for (qint64 o = from; o < to; ++o)
                    kinds[static_cast<std::size_t>(o - start)] = kind * 2 + int(k & 1);
            }
        }
    }
}

// Returns the kind of the span at offset, or -1, and the element's index through element, which
// may be null. The forward walk with an early return lets the first entry of m_spans win, which
// matches the colours that spanMap leaves by walking in reverse.
int CHexView::kindAt(qint64 offset, qint64 *element) const
{
    for (const AttributeSpans &s : m_spans)
        for (const ReadSpan &run : s.Runs) {
            if (run.Count <= 0 || offset < run.Start || offset >= run.end())
                continue;
            // The division finds the element that starts at or before offset; the next test
            // rejects the gap behind it. With Start 100, Stride 32 and Bytes 12, offset 140 lies
            // in element 1 (132 to 143), while 150 lies in the gap after it.
            const qint64 k = run.Stride > 0 ? (offset - run.Start) / run.Stride : 0;
            if (k < run.Count && offset < run.Start + k * run.Stride + run.Bytes) {
                if (element)
                    *element = k;
                return static_cast<int>(s.Kind);
            }
        }
    if (element)
        *element = -1;
    return -1;
}

QColor CHexView::kindColor(SpanKind kind, bool odd)
{
    static const QColor base[kSpanKindCount] = {
        QColor(90, 150, 230),   // positions
        QColor(90, 200, 120),   // normals
        QColor(230, 190, 60),   // texcoords
        QColor(230, 110, 90),   // tangents
        QColor(190, 110, 230),  // binormals
        QColor(230, 120, 190),  // colours
        QColor(110, 210, 210),  // blend weights
        QColor(170, 170, 90),   // blend indices
        QColor(240, 150, 50),   // polygon indices
        QColor(150, 150, 230),  // material indices
    };
    // The colours are picked by the enum's value, so their order must follow SpanKind. The
    // remainder keeps an index past the end inside the table.
    const QColor c = base[static_cast<int>(kind) % kSpanKindCount];
    return odd ? c.lighter(135) : c;
}

void CHexView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().base());
    painter.setFont(font());
    if (!m_file.isOpen()) {
        painter.setPen(palette().text().color());
        painter.drawText(viewport()->rect().adjusted(6, 6, -6, -6), Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap,
                         m_error);
        return;
    }
    // One row more than fits, for the row that the lower edge cuts off.
    const int rows = visibleRows() + 1;
    const qint64 first = firstVisibleOffset();
    const QByteArray bytes = bytesAt(first, rows * int(kRow));
    std::vector<int> kinds;
    spanMap(first, bytes.size(), kinds);
    const int ascent = QFontMetrics(font()).ascent();
    const int hexX = m_charWidth * kAddressChars;
    const int textX = hexX + m_charWidth * kHexChars;
    for (int r = 0; r < rows; ++r) {
        const qint64 rowStart = first + r * kRow;
        if (rowStart >= m_size)
            break;
        const int y = r * m_lineHeight;
        painter.setPen(palette().placeholderText().color());
        // Ten digits, filled with zeros, leave two of the kAddressChars columns as a gap: 0x1F0
        // shows as 00000001F0.
        painter.drawText(0, y + ascent, QStringLiteral("%1").arg(rowStart, 10, 16, QLatin1Char('0')).toUpper());
        for (int c = 0; c < kRow; ++c) {
            const int i = r * int(kRow) + c;
            if (i >= bytes.size())
                break;
            const auto b = static_cast<unsigned char>(bytes[i]);
            const int x = hexX + c * 3 * m_charWidth;
            const int tx = textX + c * m_charWidth;
            const int kind = kinds[static_cast<std::size_t>(i)];
            if (kind >= 0) {
                const QColor color = kindColor(static_cast<SpanKind>(kind / 2), kind % 2 != 0);
                // The blank after the byte is filled too, except behind the last byte of the row,
                // so that adjoining bytes form one unbroken band.
                painter.fillRect(x, y, 2 * m_charWidth + (c + 1 < kRow ? m_charWidth : 0), m_lineHeight, color);
                painter.fillRect(tx, y, m_charWidth, m_lineHeight, color);
            }
            const qint64 offset = rowStart + c;
            const bool inSelection = selected(offset);
            // The selection is painted over the span colour, and the cursor frame and the
            // characters over both, so this order must stay.
            if (inSelection) {
                const QColor color = palette().highlight().color();
                painter.fillRect(x, y, 2 * m_charWidth + (c + 1 < kRow ? m_charWidth : 0), m_lineHeight, color);
                painter.fillRect(tx, y, m_charWidth, m_lineHeight, color);
            }
            if (offset == m_cursor) {
                painter.setPen(palette().highlight().color());
                painter.drawRect(x - 1, y, 2 * m_charWidth + 1, m_lineHeight - 1);
                painter.drawRect(tx, y, m_charWidth - 1, m_lineHeight - 1);
            }
            // The span colours are fixed and do not follow the palette, hence the fixed black on
            // them; in a selection the palette's own pair of colours applies.
            painter.setPen(inSelection ? palette().highlightedText().color()
                           : kind >= 0 ? QColor(Qt::black)
                                       : palette().text().color());
            painter.drawText(x, y + ascent, hex2(b));
            const QChar ch = (b >= 0x20 && b < 0x7f) ? QChar(b) : QLatin1Char('.');
            painter.drawText(tx, y + ascent, QString(ch));
        }
    }
}

// Gives the offset of the byte under the point, or -1 over the address, the gap before the text,
// the space right of it and anything past the end of the file. The blank after a hex pair belongs
// to that pair.
qint64 CHexView::offsetAt(const QPoint &point) const
{
    const int hexX = m_charWidth * kAddressChars;
    const int textX = hexX + m_charWidth * kHexChars;
    // With characters 8 wide, the hex part starts at 96 and the text at 488; a click at x = 200
    // gives (200 - 96) / 24 = column 4.
    int column = -1;
    if (point.x() >= hexX && point.x() < textX - m_charWidth)
        column = (point.x() - hexX) / (3 * m_charWidth);
    else if (point.x() >= textX && point.x() < textX + kRow * m_charWidth)
        column = (point.x() - textX) / m_charWidth;
    if (column < 0 || column >= kRow)
        return -1;
    const qint64 offset = firstVisibleOffset() + (point.y() / m_lineHeight) * kRow + column;
    return offset < m_size ? offset : -1;
}

// The forgiving form of offsetAt, for drags: a point outside the bytes maps to the nearest column
// and row, and -1 is returned only for an empty file. Points above or below the viewport give rows
// outside the window, which makes moveCursor scroll during the drag.
qint64 CHexView::nearestOffsetAt(const QPoint &point) const
{
    if (m_size <= 0)
        return -1;
    const int hexX = m_charWidth * kAddressChars;
    const int textX = hexX + m_charWidth * kHexChars;
    qint64 column = 0;
    if (point.x() >= textX - m_charWidth)
        column = (point.x() - textX) / m_charWidth;
    else if (point.x() >= hexX)
        column = (point.x() - hexX) / (3 * m_charWidth);
    column = std::clamp<qint64>(column, 0, kRow - 1);
    // Negative heights need their own case, as integer division would round -5 / 20 to 0 and the
    // drag would never leave the top row.
    const qint64 row = point.y() >= 0 ? point.y() / m_lineHeight : -1;
    const qint64 offset = firstVisibleOffset() + row * kRow + column;
    return std::clamp<qint64>(offset, 0, m_size - 1);
}

qint64 CHexView::selectionStart() const { return m_anchor < 0 ? 0 : std::min(m_anchor, m_cursor); }

qint64 CHexView::selectionLength() const
{
    // Both ends count: anchor 10 and cursor 4 make a selection of 7 bytes that starts at 4.
    return m_anchor < 0 ? 0 : std::max(m_anchor, m_cursor) - std::min(m_anchor, m_cursor) + 1;
}

void CHexView::setSelection(qint64 start, qint64 length)
{
    if (length <= 0 || m_size <= 0 || start >= m_size) {
        clearSelection();
        return;
    }
    const qint64 first = std::clamp<qint64>(start, 0, m_size - 1);
    // Compares with the bytes left instead of adding first, so a huge length cannot overflow. In a
    // file of 100 bytes, start 90 with length 50 ends at 99.
    const qint64 last = length > m_size - first ? m_size - 1 : first + length - 1;
    // From no selection at the first byte, extended to the last one: the
    // move tells the new selection.
    m_anchor = -1;
    m_cursor = first;
    // As the anchor was just cleared, selectionChanged is sent even when the same range was
    // selected before.
    moveCursor(last, true);
}

void CHexView::clearSelection()
{
    // No signal when nothing was selected. The cursor stays where it is in either case.
    if (m_anchor < 0)
        return;
    m_anchor = -1;
    viewport()->update();
    emit selectionChanged(0, 0);
}

void CHexView::goTo(qint64 offset) { moveCursor(offset, false); }

// Moves the cursor to offset, clamped to the file, and scrolls only if it would be out of view.
// With extend the selection grows or shrinks from its anchor, without it the selection is dropped.
void CHexView::moveCursor(qint64 offset, bool extend)
{
    if (m_size <= 0)
        return;
    const qint64 oldStart = selectionStart();
    const qint64 oldLength = selectionLength();
    // The anchor has to be taken from m_cursor before the cursor moves, so that the byte it leaves
    // is part of the new selection.
    if (!extend)
        m_anchor = -1;
    else if (m_anchor < 0)
        m_anchor = m_cursor;
    m_cursor = std::clamp<qint64>(offset, 0, m_size - 1);
    const qint64 first = firstVisibleOffset();
    const qint64 shown = qint64(visibleRows()) * kRow;
    if (m_cursor < first || m_cursor >= first + shown) {
        const qint64 rows = (m_size + kRow - 1) / kRow;
        // Places the cursor's row about a third down the view: with 30 rows visible, row 1000 gets
        // row 990 at the top. The scroll bar itself limits values past its range.
        const qint64 row = std::max<qint64>(0, m_cursor / kRow - visibleRows() / 3);
        verticalScrollBar()->setValue(static_cast<int>(row / rowsPerStep(rows)));
    }
    viewport()->update();
    // Sent on every call that gets this far, even if clamping left the cursor in place;
    // selectionChanged follows only when the range differs.
    emit cursorMoved(m_cursor);
    if (selectionStart() != oldStart || selectionLength() != oldLength)
        emit selectionChanged(selectionStart(), selectionLength());
}

void CHexView::mousePressEvent(QMouseEvent *event)
{
    const qint64 offset = offsetAt(event->pos());
    // Cleared first, so a press beside the bytes cannot begin a drag.
    m_pressed = -1;
    if (offset >= 0) {
        const bool left = event->button() == Qt::LeftButton;
        // A press of another button inside the selection leaves it alone, so the context menu can
        // still act on it.
        if (left || !selected(offset))
            moveCursor(offset, left && (event->modifiers() & Qt::ShiftModifier));
        if (left)
            m_pressed = offset;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void CHexView::mouseMoveEvent(QMouseEvent *event)
{
    // m_pressed stays set after the button is released; the check of the buttons is what ends the
    // drag.
    if (m_pressed >= 0 && (event->buttons() & Qt::LeftButton)) {
        const qint64 offset = nearestOffsetAt(event->pos());
        // A drag selects once it leaves the byte it started on.
        if (offset >= 0 && offset != m_cursor)
            moveCursor(offset, true);
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

// The distance for Ctrl+Left and Ctrl+Right: the width of one value of the current kind, taken
// from its first entry that has runs, 1 if its type is unset (negative), and 4 if the kind has no
// spans.
qint64 CHexView::elementStep() const
{
    for (const AttributeSpans &s : m_spans)
        if (s.Kind == m_currentKind && !s.Runs.empty()) {
            // For these three kinds the number in ElementType is an IndexType, so it must go
            // through indexTypeWidth; the others hold an ElementType.
            if (s.Kind == SpanKind::BlendIndices || s.Kind == SpanKind::PolygonIndices ||
                s.Kind == SpanKind::MaterialIndices)
                return s.ElementType >= 0 ? indexTypeWidth(static_cast<IndexType>(s.ElementType)) : 1;
            return s.ElementType >= 0 ? elementWidth(static_cast<ElementType>(s.ElementType)) : 1;
        }
    return 4;
}

// The distance for Ctrl+Up and Ctrl+Down: the stride of the current kind's first run, which lands
// on the same byte of the neighbouring element, or one row where there is no positive stride.
qint64 CHexView::strideStep() const
{
    for (const AttributeSpans &s : m_spans)
        if (s.Kind == m_currentKind && !s.Runs.empty() && s.Runs.front().Stride > 0)
            return s.Runs.front().Stride;
    return kRow;
}

void CHexView::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    qint64 step = 0;
    switch (event->key()) {
    case Qt::Key_Left: step = ctrl ? -elementStep() : -1; break;
    case Qt::Key_Right: step = ctrl ? elementStep() : 1; break;
    case Qt::Key_Up: step = ctrl ? -strideStep() : -kRow; break;
    case Qt::Key_Down: step = ctrl ? strideStep() : kRow; break;
    case Qt::Key_PageUp: step = -qint64(visibleRows()) * kRow; break;
    case Qt::Key_PageDown: step = qint64(visibleRows()) * kRow; break;
    case Qt::Key_Home: moveCursor(0, shift); return;
    // For an empty file this passes -1, which is harmless because moveCursor returns first when
    // m_size is 0.
    case Qt::Key_End: moveCursor(m_size - 1, shift); return;
    case Qt::Key_Escape:
        // Escape is used up only while there is a selection; otherwise it goes on to the base
        // class.
        if (hasSelection()) {
            clearSelection();
            return;
        }
        QAbstractScrollArea::keyPressEvent(event);
        return;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    // The sum may leave the file, as moveCursor clamps it: Up from offset 3 asks for -13 and ends
    // at 0.
    moveCursor(m_cursor + step, shift);
}

void CHexView::contextMenuEvent(QContextMenuEvent *event)
{
    // A click inside the selection keeps it (to scan it); elsewhere it
    // moves the cursor there.
    const qint64 at = offsetAt(event->pos());
    if (at >= 0 && !selected(at))
        goTo(at);
    if (const std::unique_ptr<QMenu> menu = createContextMenu(at))
        menu->exec(event->globalPos());
}

std::unique_ptr<QMenu> CHexView::createContextMenu(qint64 at)
{
    if (m_size <= 0)
        return nullptr;
    const qint64 target = at >= 0 && at < m_size ? at : m_cursor;
    auto menu = std::make_unique<QMenu>(this);
    QMenu *sub = menu->addMenu(tr("Set 0x%1 as Address of").arg(QString::number(target, 16).toUpper()));
    for (int k = 0; k < kSpanKindCount; ++k) {
        const auto kind = static_cast<SpanKind>(k);
        if (kind == SpanKind::MaterialIndices)
            continue;  // the material index stream is set in its dialog
        QAction *action = sub->addAction(QCoreApplication::translate("SpanKind", spanKindName(kind)));
        action->setData(k);
        const qint64 offset = target;
        connect(action, &QAction::triggered, this, [this, kind, offset] { emit addressChosen(kind, offset); });
    }
    addReadMenus(*menu, hasSelection() ? selectionStart() : target, hasSelection() ? selectionLength() : 0);
    if (hasSelection()) {
        QAction *find = menu->addAction(tr("Find Layout in the Selection..."));
        find->setObjectName(QStringLiteral("actionHexFindLayout"));
        connect(find, &QAction::triggered, this, &CHexView::findLayoutRequested);
    }
    return menu;
}

void CHexView::addReadMenus(QMenu &menu, qint64 at, qint64 length)
{
    // A selection of 1, 2 or 4 bytes offers the reads of its width; any
    // other place every width.
    static const struct {
        const char *name;
        int bytes;
    } kReads[] = {{"u8", 1}, {"u16", 2}, {"u32", 4}, {"i8", 1}, {"i16", 2}, {"i32", 4}};
    const bool fitting = length == 1 || length == 2 || length == 4;
    const QString address = QStringLiteral("0x") + QString::number(at, 16).toUpper();
    for (const auto &read : kReads) {
        if (fitting && read.bytes != length)
            continue;
        if (at + read.bytes > m_size)
            continue;
        const QString name = QLatin1String(read.name);
        QMenu *sub = menu.addMenu(tr("Use as %1 Read").arg(name));
        sub->setObjectName(QStringLiteral("menuHexUseAs_") + name);
        const QString expression = name + QLatin1Char('@') + address;
        auto add = [&](const QString &text, int targetField) {
            QAction *action = sub->addAction(text);
            action->setData(targetField);
            connect(action, &QAction::triggered, this,
                    [this, targetField, expression] { emit readChosen(targetField, expression); });
        };
        add(tr("Vertex Count"), -1);
        add(tr("Polygon Vertex Index Count"), -2);
        for (int k = 0; k < kSpanKindCount; ++k)
            add(tr("Address of %1").arg(QCoreApplication::translate("SpanKind", spanKindName(static_cast<SpanKind>(k)))),
                k);
    }
}
