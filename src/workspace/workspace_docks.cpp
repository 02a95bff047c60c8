/*
 * Builds the two docks the workspace drives: the preview with its toolbar, and the hex view with
 * its address box and labels. The preview dock reports a change of a toolbar action with
 * togglesChanged, and its listener reads the whole state back through toggles. The hex dock
 * rebuilds its legend and values from what the hex view holds, whenever that view signals a new
 * cursor or new spans, and reads the bytes in the order handed in by setBigEndian.
 */
#include "workspace/workspace_docks.h"

#include "inspect/value_at.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Tells refreshValues which enum a span's ElementType number belongs to: IndexType for these
// kinds, ElementType for the others.
bool isIndexKind(SpanKind kind)
{
    return kind == SpanKind::BlendIndices || kind == SpanKind::PolygonIndices || kind == SpanKind::MaterialIndices;
}

}  // namespace

CPreviewDock::CPreviewDock(QWidget *parent) : QDockWidget(tr("Preview"), parent)
{
    setObjectName(QStringLiteral("dockWidgetLivePreview"));
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QToolBar(body);
    bar->setObjectName(QStringLiteral("toolBarLivePreview"));
    m_modes = new QActionGroup(this);
    // Creates a checkable toolbar action and files it under its object name, where action() finds
    // it. The state is set before the signal is connected, so building the dock emits no
    // togglesChanged.
    const auto add = [&](const QString &name, const QString &text, bool checked, bool exclusive) {
        QAction *a = bar->addAction(text);
        a->setObjectName(name);
        a->setCheckable(true);
        a->setChecked(checked);
        if (exclusive)
            m_modes->addAction(a);
        connect(a, &QAction::toggled, this, [this](bool) { emit togglesChanged(); });
        m_actions.insert(name, a);
        return a;
    };
    m_points = add(QStringLiteral("actionPreviewPoints"), tr("Points"), false, true);
    // No pointer is kept: toggles reads Shaded from the other two modes being off.
    add(QStringLiteral("actionPreviewShaded"), tr("Shaded"), true, true);
    m_wireframe = add(QStringLiteral("actionPreviewWireframe"), tr("Wireframe"), false, true);
    bar->addSeparator();
    m_normals = add(QStringLiteral("actionPreviewNormals"), tr("Normals"), false, false);
    m_uvLayout = add(QStringLiteral("actionPreviewUVLayout"), tr("UV Layout"), false, false);
    m_vertexColors = add(QStringLiteral("actionPreviewVertexColors"), tr("Vertex Colors"), false, false);
    m_bones = add(QStringLiteral("actionPreviewBones"), tr("Bones"), false, false);
    m_texture = add(QStringLiteral("actionPreviewTexture"), tr("Texture"), false, false);
    m_showList = add(QStringLiteral("actionPreviewShowList"), tr("Show List"), false, false);
    layout->addWidget(bar);
    m_view = new CPreviewWidget(body);
    m_view->setObjectName(QStringLiteral("openGLWidgetLivePreview"));
    layout->addWidget(m_view, 1);
    setWidget(body);
}

QAction *CPreviewDock::action(const QString &objectName) const { return m_actions.value(objectName); }

// UVSet is not on the toolbar and keeps its default here; CWorkspace::gather fills it in from the
// draft.
PreviewToggles CPreviewDock::toggles() const
{
    PreviewToggles t;
    t.Mode = m_points->isChecked()      ? PreviewMode::Points
             : m_wireframe->isChecked() ? PreviewMode::Wireframe
                                        : PreviewMode::Shaded;
    t.Normals = m_normals->isChecked();
    t.UVLayout = m_uvLayout->isChecked();
    t.VertexColors = m_vertexColors->isChecked();
    t.Bones = m_bones->isChecked();
    t.ShowList = m_showList->isChecked();
    t.Texture = m_texture->isChecked();
    return t;
}

CHexDock::CHexDock(QWidget *parent) : QDockWidget(tr("Source Bytes"), parent)
{
    setObjectName(QStringLiteral("dockWidgetHexView"));
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Go to:"), body));
    m_address = new QLineEdit(body);
    m_address->setObjectName(QStringLiteral("lineEditHexGoTo"));
    m_address->setPlaceholderText(tr("hexadecimal address"));
    m_address->setToolTip(tr("A byte address of the source, in hexadecimal (0x optional); Enter moves the view there."));
    row->addWidget(m_address, 1);
    m_allTypes = new QCheckBox(tr("All Types"), body);
    m_allTypes->setObjectName(QStringLiteral("checkBoxHexAllTypes"));
    m_allTypes->setToolTip(tr("Show the bytes at the cursor read as every element type, not only the current attribute's."));
    row->addWidget(m_allTypes);
    layout->addLayout(row);
    m_view = new CHexView(body);
    m_view->setObjectName(QStringLiteral("hexViewSource"));
    layout->addWidget(m_view, 1);
    m_legend = new QLabel(body);
    m_legend->setObjectName(QStringLiteral("labelHexLegend"));
    m_legend->setWordWrap(true);
    layout->addWidget(m_legend);
    m_values = new QLabel(body);
    m_values->setObjectName(QStringLiteral("labelHexValues"));
    m_values->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_values->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_values);
    m_selection = new QLabel(body);
    m_selection->setObjectName(QStringLiteral("labelHexSelection"));
    m_selection->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_selection);
    m_note = new QLabel(body);
    m_note->setWordWrap(true);
    layout->addWidget(m_note);
    // The selection and the note take room only while they say something.
    m_selection->hide();
    m_note->hide();
    setWidget(body);

    connect(m_address, &QLineEdit::returnPressed, this, [this] {
        QString text = m_address->text().trimmed();
        // Cut off here because the note below writes its own 0x; otherwise a bad entry would be
        // shown with the prefix twice.
        if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            text = text.mid(2);
        bool ok = false;
        const qint64 offset = text.toLongLong(&ok, 16);
        // With 256 bytes loaded, ff (255) is the last address taken and 100 (256) is refused. Text
        // that is no hexadecimal number, a negative number, and any address while the file size is
        // 0 end in the note.
        if (ok && offset >= 0 && offset < m_view->fileSize()) {
            m_view->goTo(offset);
            setNote(QString());
        } else {
            setNote(tr("0x%1 is not an address in this file.").arg(text));
        }
    });
    connect(m_view, &CHexView::cursorMoved, this, [this] { refreshValues(); });
    // New spans can change the type the bytes are read as, so the values follow even if the cursor
    // stays.
    connect(m_view, &CHexView::spansChanged, this, [this] { refreshValues(); });
    connect(m_allTypes, &QCheckBox::toggled, this, [this] { refreshValues(); });
    // Start 256 and length 16 read as "Selection: 0x100, 16 bytes (0x10)". A length of 0 hides the
    // line.
    connect(m_view, &CHexView::selectionChanged, this, [this](qint64 start, qint64 length) {
        m_selection->setText(length > 0 ? tr("Selection: 0x%1, %2 bytes (0x%3)")
                                              .arg(QString::number(start, 16).toUpper())
                                              .arg(length)
                                              .arg(QString::number(length, 16).toUpper())
                                        : QString());
        m_selection->setVisible(length > 0);
    });
    refreshLegend();
}

void CHexDock::setBigEndian(bool big)
{
    m_bigEndian = big;
    refreshValues();
    refreshLegend();
}

void CHexDock::setNote(const QString &text)
{
    m_note->setText(text);
    // An empty line would still take a line of the dock's height.
    m_note->setVisible(!text.isEmpty());
}

QString CHexDock::valuesText() const { return m_values->text(); }

QString CHexDock::selectionText() const { return m_selection->text(); }

// Lists the kinds in enum order, one entry per kind however many spans it has. Spans without runs
// do not count, since they cover no bytes.
void CHexDock::refreshLegend()
{
    QStringList items;
    for (int k = 0; k < kSpanKindCount; ++k) {
        const auto kind = static_cast<SpanKind>(k);
        bool present = false;
        for (const AttributeSpans &s : m_view->spans())
            present = present || (s.Kind == kind && !s.Runs.empty());
        if (!present)
            continue;
        // The label gets rich text: the swatch is a run of non-breaking spaces with a background
        // colour, and the name is escaped after translation so that special characters in it stay
        // text.
        items << QStringLiteral("<span style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;</span>&nbsp;%2")
                     .arg(CHexView::kindColor(kind, false).name(),
                          QCoreApplication::translate("SpanKind", spanKindName(kind)).toHtmlEscaped());
    }
    m_legend->setText(items.isEmpty() ? tr("No bytes read (the check fails or nothing is set).")
                                      : items.join(QStringLiteral(" &nbsp; ")));
}

// Reads the bytes at the cursor as the current attribute's type, as all types with All Types
// checked, or as Float when the attribute has no span.
void CHexDock::refreshValues()
{
    refreshLegend();
    const qint64 at = m_view->cursor();
    // Eight bytes are asked for, but the formatters get the size of what came back, so they can
    // tell when a value runs past the end.
    const QByteArray bytes = m_view->bytesAt(at, 8);
    const auto *raw = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto size = static_cast<std::size_t>(bytes.size());
    QStringList lines;
    lines << QStringLiteral("0x%1").arg(QString::number(at, 16).toUpper());
    const SpanKind kind = m_view->currentKind();
    int type = -1;
    for (const AttributeSpans &s : m_view->spans())
        if (s.Kind == kind) {
            // The first span of the kind decides; a later one with another type is not looked at.
            type = s.ElementType;
            break;
        }
    const auto elementLine = [&](ElementType t) {
        return QStringLiteral("%1: %2").arg(elementTypeName(t), formatElementAt(raw, size, t, m_bigEndian));
    };
    const auto indexLine = [&](IndexType t) {
        return QStringLiteral("%1: %2").arg(indexTypeName(t), formatIndexAt(raw, size, t, m_bigEndian));
    };
    if (m_allTypes->isChecked()) {
        // Relies on UInt10 being the last ElementType and on the values running from 0 without
        // gaps; a type added after it would not be listed.
        for (int t = 0; t <= static_cast<int>(ElementType::UInt10); ++t)
            lines << elementLine(static_cast<ElementType>(t));
        // The same holds for IndexType, whose values 0 to 2 are written out here.
        for (int t = 0; t <= 2; ++t)
            lines << indexLine(static_cast<IndexType>(t));
    } else if (type >= 0) {
        // The number alone is ambiguous: 1 is one type as an IndexType and another as an
        // ElementType, so the kind decides.
        lines << (isIndexKind(kind) ? indexLine(static_cast<IndexType>(type))
                                    : elementLine(static_cast<ElementType>(type)));
    } else {
        lines << elementLine(ElementType::Float);
    }
    m_values->setText(lines.join(QLatin1Char('\n')));
}
