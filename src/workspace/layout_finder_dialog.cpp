/*
 * Lets the user scan a binary source for likely vertex and index streams, look through the ranked
 * results and pass one on to the panel. startScan runs the search on a worker thread that reports
 * back through a progress number, a done flag and a pending result, and a timer calls poll in the
 * window's thread to collect them. The tables hold indexes into the collected result, so a
 * selected row can be traced back to its entry whatever the sort order. Selecting a position
 * stream starts a second, shorter search for normals and texcoords in its stride. chosen() gathers
 * the selection and applyChosen hands it over.
 */
#include "workspace/layout_finder_dialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <new>
#include <system_error>

namespace {

// Entries kept in each of the finder's lists.
constexpr int kTop = 20;
// Item data: the entry's index in its result list (column 0), the sort key.
constexpr int kEntryRole = Qt::UserRole;
// SortItem sets this on its own cells. Both roles start at Qt::UserRole, so they stay clear of the
// roles Qt uses for text, flags and check state.
constexpr int kSortRole = Qt::UserRole + 1;

// Only the digits are upper-cased; the prefix is added afterwards and stays a small x.
// address(416) gives "0x1A0 (416)".
QString hex(qint64 v) { return QStringLiteral("0x") + QString::number(v, 16).toUpper(); }
QString address(qint64 v) { return QStringLiteral("%1 (%2)").arg(hex(v)).arg(v); }

// Sorts by its number, not by its text.
class SortItem : public QTableWidgetItem {
public:
    // The key is a double, which holds whole numbers exactly up to 2^53, so file addresses below
    // that sort without rounding.
    SortItem(const QString &text, double key) : QTableWidgetItem(text) { setData(kSortRole, key); }
    bool operator<(const QTableWidgetItem &other) const override
    {
        // As text "10" would sort before "9". The keys compare as 10 and 9, and the text
        // comparison remains for an item without a key.
        const QVariant a = data(kSortRole), b = other.data(kSortRole);
        if (a.isValid() && b.isValid())
            return a.toDouble() < b.toDouble();
        return QTableWidgetItem::operator<(other);
    }
};

// Builds an empty read-only table in which one whole row is selected at a time. Selecting by rows
// matters to selectedEntry: it puts the column 0 item, which carries the entry index, into the
// selection whichever cell was clicked.
QTableWidget *makeTable(QWidget *parent, const char *name, const QStringList &headers)
{
    auto *table = new QTableWidget(0, headers.size(), parent);
    table->setObjectName(QLatin1String(name));
    table->setHorizontalHeaderLabels(headers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// The text shown in a cell and the number it sorts by, which may differ: a type shows its name but
// sorts by its enum value.
struct Cell {
    QString text;
    double key;
};

// Fills one row; column 0 carries the entry's index.
void setRow(QTableWidget *table, int row, int entry, const std::vector<Cell> &cells)
{
    for (int c = 0; c < int(cells.size()); ++c) {
        auto *item = new SortItem(cells[std::size_t(c)].text, cells[std::size_t(c)].key);
        if (c == 0)
            item->setData(kEntryRole, entry);
        // The table takes ownership of the item. Sorting must be off while a row is filled, or the
        // row could move after its first cell and the remaining cells would land in another
        // entry's row.
        table->setItem(row, c, item);
    }
}

// Fills a table best first (entries arrive best first) and lets the user sort.
template <typename Fill>
void fillTable(QTableWidget *table, int rows, Fill fill)
{
    // Sorting stays off until the last row is in, because setRow addresses rows by number.
    table->setSortingEnabled(false);
    table->clearContents();
    table->setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        fill(r);
    table->setSortingEnabled(true);
    table->sortByColumn(0, Qt::DescendingOrder);
    table->resizeColumnsToContents();
    // Selecting the top row fires itemSelectionChanged, so the best entry is ready to apply and
    // its attributes are looked up without a click. An empty table selects nothing.
    if (rows > 0)
        table->selectRow(0);
}

// value() yields an empty string for a number outside the list of names, so an unknown encoding
// shows as blank.
QString encodingText(const find::IndexStream &s)
{
    QString encoding = polygonEncodingNames().value(int(s.encoding));
    if (s.restart)
        encoding += DlgLayoutFinder::tr(" (restart)");
    return encoding;
}

QString excessText(const find::IndexStream &s)
{
    return QStringLiteral("%1, %2, %3").arg(s.excessBytes[0]).arg(s.excessBytes[1]).arg(s.excessBytes[2]);
}

// Any role other than Normal reads as Texcoord. The text is also what the check box handler
// compares to find rows of the same role, so two roles sharing a text would exclude each other.
QString roleText(find::AttributeRole role)
{
    return role == find::AttributeRole::Normal ? DlgLayoutFinder::tr("Normal") : DlgLayoutFinder::tr("Texcoord");
}

// A typed address: hexadecimal, "0x" optional.
std::optional<qint64> parseAddress(const QString &typed)
{
    QString text = typed.trimmed();
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        text = text.mid(2);
    // toLongLong reports failure for empty text, stray characters and overflow alike. "0x1A0" and
    // "1a0" both give 416; "0x" alone and "-1" give no address.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 16);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

}  // namespace

// Builds the widgets and connects them; nothing is scanned until startScan. The source is kept as
// a path, and the byte order given here applies to both the stream scan and the attribute search.
DlgLayoutFinder::DlgLayoutFinder(const QString &source, bool bigEndian, QWidget *parent)
    : QDialog(parent), m_source(source), m_bigEndian(bigEndian)
{
    setObjectName(QStringLiteral("DlgLayoutFinder"));
    setWindowTitle(tr("Find Layout"));
    auto *layout = new QGridLayout(this);

    // What to scan.
    auto *scanBox = new QGroupBox(tr("Scan"), this);
    auto *scan = new QGridLayout(scanBox);
    scan->addWidget(new QLabel(tr("Source:"), scanBox), 0, 0);
    const QFileInfo info(source);
    m_sourceLabel = new QLabel(tr("%1 (%2 bytes, %3)")
                                   .arg(info.fileName())
                                   .arg(info.size())
                                   .arg(bigEndian ? tr("big-endian") : tr("little-endian")),
                               scanBox);
    m_sourceLabel->setObjectName(QStringLiteral("labelFindSource"));
    m_sourceLabel->setToolTip(source);
    scan->addWidget(m_sourceLabel, 0, 1, 1, 5);

    scan->addWidget(new QLabel(tr("Range:"), scanBox), 1, 0);
    // The three range buttons share the parent scanBox, and that makes them exclude each other.
    // Giving one of them another parent would let two be checked at once.
    m_whole = new QRadioButton(tr("Whole Source"), scanBox);
    m_whole->setObjectName(QStringLiteral("radioButtonFindWhole"));
    m_whole->setChecked(true);
    m_selection = new QRadioButton(tr("Selection"), scanBox);
    m_selection->setObjectName(QStringLiteral("radioButtonFindSelection"));
    m_selection->setToolTip(tr("The bytes selected in the hex view."));
    m_selectionLabel = new QLabel(scanBox);
    m_selectionLabel->setObjectName(QStringLiteral("labelFindSelection"));
    m_typed = new QRadioButton(tr("Typed Range"), scanBox);
    m_typed->setObjectName(QStringLiteral("radioButtonFindRange"));
    auto *sources = new QHBoxLayout;
    sources->addWidget(m_whole);
    sources->addWidget(m_selection);
    sources->addWidget(m_selectionLabel);
    sources->addWidget(m_typed);
    sources->addStretch(1);
    scan->addLayout(sources, 1, 1, 1, 5);
    // Hidden until setSelection supplies a usable byte range, so the choice is not offered without
    // one.
    m_selection->setVisible(false);
    m_selectionLabel->setVisible(false);

    scan->addWidget(new QLabel(tr("From:"), scanBox), 2, 0);
    m_start = new QLineEdit(QStringLiteral("0"), scanBox);
    m_start->setObjectName(QStringLiteral("lineEditFindRangeStart"));
    m_end = new QLineEdit(QString::number(std::max<qint64>(0, info.size()), 16).toUpper(), scanBox);
    m_end->setObjectName(QStringLiteral("lineEditFindRangeEnd"));
    for (QLineEdit *edit : {m_start, m_end}) {
        edit->setToolTip(tr("A byte address of the source, in hexadecimal (0x optional)."));
        edit->setEnabled(false);
    }
    // Replaces the tooltip set in the loop, since the end is exclusive: From 100 and To 200 cover
    // 256 bytes, the last one at 0x1FF.
    m_end->setToolTip(tr("The first byte after the range, in hexadecimal (0x optional)."));
    scan->addWidget(m_start, 2, 1, 1, 2);
    scan->addWidget(new QLabel(tr("To:"), scanBox), 2, 3);
    scan->addWidget(m_end, 2, 4);
    m_scan = new QPushButton(tr("Scan"), scanBox);
    m_scan->setObjectName(QStringLiteral("pushButtonFindScan"));
    scan->addWidget(m_scan, 2, 5);
    // The address fields accept input only while the typed range is the active choice; startScan
    // ignores their text otherwise.
    connect(m_typed, &QRadioButton::toggled, m_start, &QWidget::setEnabled);
    connect(m_typed, &QRadioButton::toggled, m_end, &QWidget::setEnabled);

    m_progress = new QProgressBar(scanBox);
    m_progress->setObjectName(QStringLiteral("progressBarFind"));
    // Counts in thousandths, the unit in which the progress callback stores its fraction.
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_cancel = new QPushButton(tr("Cancel"), scanBox);
    m_cancel->setObjectName(QStringLiteral("pushButtonFindCancel"));
    m_cancel->setEnabled(false);
    scan->addWidget(m_progress, 3, 0, 1, 5);
    scan->addWidget(m_cancel, 3, 5);
    m_status = new QLabel(scanBox);
    m_status->setObjectName(QStringLiteral("labelFindStatus"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    scan->addWidget(m_status, 4, 0, 1, 6);
    scan->setColumnStretch(4, 1);
    layout->addWidget(scanBox, 0, 0);

    // What was found.
    auto *splitter = new QSplitter(Qt::Vertical, this);
    m_tabs = new QTabWidget(splitter);
    m_tabs->setObjectName(QStringLiteral("tabWidgetFind"));
    // The column order here must match the order in which showResult pushes its cells, as setRow
    // places them by position alone.
    m_meshes = makeTable(m_tabs, "tableWidgetFindMeshes",
                         {tr("Score"), tr("Vertex Address"), tr("Stride"), tr("Type"), tr("Vertex Count"),
                          tr("Index Address"), tr("Index Type"), tr("Encoding"), tr("Excess Bytes"),
                          tr("Index Count"), tr("Triangles")});
    m_vertexStreams = makeTable(m_tabs, "tableWidgetFindVertexStreams",
                                {tr("Score"), tr("Address"), tr("Stride"), tr("Type"), tr("Vertex Count")});
    m_indexStreams = makeTable(m_tabs, "tableWidgetFindIndexStreams",
                               {tr("Score"), tr("Address"), tr("Index Type"), tr("Encoding"), tr("Excess Bytes"),
                                tr("Index Count"), tr("Max Index"), tr("Triangles")});
    m_tabs->addTab(m_meshes, tr("Meshes"));
    m_tabs->addTab(m_vertexStreams, tr("Vertex Streams"));
    m_tabs->addTab(m_indexStreams, tr("Index Streams"));

    auto *attributeBox = new QGroupBox(tr("Other Attributes in the Stride"), splitter);
    auto *attributes = new QGridLayout(attributeBox);
    m_attributeTable = makeTable(attributeBox, "tableWidgetFindAttributes",
                                 {tr("Role"), tr("Offset"), tr("Address"), tr("Type"), tr("Score")});
    // Rows here are picked by their check boxes, several at a time if the roles differ, so a row
    // selection would have no meaning.
    m_attributeTable->setSelectionMode(QAbstractItemView::NoSelection);
    m_attributeTable->setMinimumHeight(fontMetrics().height() * 3);
    m_attributeTable->setToolTip(tr("Check the attributes to fill in with the position stream."));
    attributes->addWidget(m_attributeTable, 0, 0, 1, 2);
    m_attributeStatus = new QLabel(attributeBox);
    m_attributeStatus->setObjectName(QStringLiteral("labelFindAttributes"));
    m_attributeStatus->setWordWrap(true);
    attributes->addWidget(m_attributeStatus, 1, 0, 1, 2);
    m_switchOff = new QCheckBox(tr("Switch Off Attributes Not Chosen"), attributeBox);
    m_switchOff->setObjectName(QStringLiteral("checkBoxFindSwitchOff"));
    m_switchOff->setChecked(true);
    m_switchOff->setToolTip(tr("Applying a vertex stream turns off the panel's normals and texcoords not checked "
                               "above, and its tangents, binormals, colours and skinning info."));
    attributes->addWidget(m_switchOff, 2, 0, 1, 2);
    splitter->addWidget(m_tabs);
    splitter->addWidget(attributeBox);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1, 0);
    layout->setRowStretch(1, 1);

    auto *buttons = new QDialogButtonBox(this);
    m_apply = buttons->addButton(tr("Apply"), QDialogButtonBox::ApplyRole);
    m_apply->setObjectName(QStringLiteral("pushButtonFindApply"));
    m_apply->setToolTip(tr("Fill the panel with the selected row (a double-click does the same)."));
    m_apply->setEnabled(false);
    // Without autoDefault, moving the focus to Apply or Close does not take the default role from
    // Scan, so Enter in an address field starts a scan.
    m_apply->setAutoDefault(false);
    QPushButton *close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("pushButtonFindClose"));
    close->setAutoDefault(false);
    m_scan->setDefault(true);
    layout->addWidget(buttons, 2, 0);
    connect(buttons, &QDialogButtonBox::rejected, this, &DlgLayoutFinder::reject);
    connect(m_apply, &QPushButton::clicked, this, &DlgLayoutFinder::applyChosen);

    for (QTableWidget *table : {m_meshes, m_vertexStreams, m_indexStreams}) {
        connect(table, &QTableWidget::itemSelectionChanged, this, &DlgLayoutFinder::selectionChanged);
        connect(table, &QTableWidget::cellDoubleClicked, this, [this] { applyChosen(); });
    }
    // Each tab has its own selected row, so switching tabs changes what would be applied and whose
    // attributes are listed.
    connect(m_tabs, &QTabWidget::currentChanged, this, &DlgLayoutFinder::selectionChanged);
    // With two Texcoord rows and one Normal row, checking the second Texcoord clears the first and
    // leaves Normal alone. The item test spares the box just checked, and the signal blocker keeps
    // the boxes cleared here from calling this handler again.
    connect(m_attributeTable, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // One attribute per role: checking one unchecks the others of its role.
        if (item->column() != 0 || item->checkState() != Qt::Checked)
            return;
        const QString role = item->text();
        const QSignalBlocker block(m_attributeTable);
        for (int r = 0; r < m_attributeTable->rowCount(); ++r) {
            QTableWidgetItem *other = m_attributeTable->item(r, 0);
            if (other && other != item && other->text() == role)
                other->setCheckState(Qt::Unchecked);
        }
        m_attributeTable->viewport()->update();
    });
    connect(m_scan, &QPushButton::clicked, this, &DlgLayoutFinder::startScan);
    connect(m_cancel, &QPushButton::clicked, this, &DlgLayoutFinder::cancelScan);

    m_timer = new QTimer(this);
    // Twenty looks a second at the worker's progress and done flag.
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, &DlgLayoutFinder::poll);
    // Roomy, but never beyond the screen (the tables scroll).
    QSize wanted = sizeHint().expandedTo(QSize(fontMetrics().averageCharWidth() * 120, fontMetrics().height() * 34));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        wanted = wanted.boundedTo(screen->availableGeometry().size() - QSize(16, 40));
    // An available area of 1366 by 768 caps the size at 1350 by 728. The minimum size is applied
    // last, so on a very small screen it wins over that cap.
    resize(wanted.expandedTo(minimumSizeHint()));
}

// The flag goes up before the join, so the wait is for the scan to notice it and not for the whole
// scan. The join itself is required: the worker writes to members of this object, and destroying a
// std::thread that is still joinable terminates the program.
DlgLayoutFinder::~DlgLayoutFinder()
{
    m_cancelFlag = true;
    if (m_worker.joinable())
        m_worker.join();
}

// Offers a byte range as the scan range and makes it the active choice. The end is exclusive:
// start 0x1A0 with length 32 shows as 0x1A0 to 0x1C0. An empty or negative range is ignored and
// leaves an earlier selection in place.
void DlgLayoutFinder::setSelection(qint64 start, qint64 length)
{
    if (length <= 0 || start < 0)
        return;
    m_selectionStart = start;
    m_selectionLength = length;
    m_selectionLabel->setText(tr("0x%1 to 0x%2, %3 bytes")
                                  .arg(QString::number(start, 16).toUpper(),
                                       QString::number(start + length, 16).toUpper())
                                  .arg(length));
    m_selection->setVisible(true);
    m_selectionLabel->setVisible(true);
    m_selection->setChecked(true);
    // The typed fields get the same range, so the user can switch to Typed Range and adjust the
    // selection's bounds.
    m_start->setText(QString::number(start, 16).toUpper());
    m_end->setText(QString::number(start + length, 16).toUpper());
}

QString DlgLayoutFinder::statusText() const { return m_status->text(); }

void DlgLayoutFinder::setStatus(const QString &text) { m_status->setText(text); }

// Works out the range, resets the state shared with the worker, then launches it. A bad typed
// range returns before anything is reset, so the results of the previous scan stay on screen.
void DlgLayoutFinder::startScan()
{
    if (isScanning())
        return;
    find::FindOptions options;
    options.bigEndian = m_bigEndian;
    options.top = kTop;
    // With Whole Source chosen neither branch runs, and the start and end that FindOptions comes
    // with are used.
    if (m_selection->isChecked() && m_selectionLength > 0) {
        options.start = m_selectionStart;
        options.end = m_selectionStart + m_selectionLength;
    } else if (m_typed->isChecked()) {
        const std::optional<qint64> start = parseAddress(m_start->text());
        const std::optional<qint64> end = parseAddress(m_end->text());
        // The message quotes the first field that failed, so with both wrong it names the start.
        if (!start || !end) {
            setStatus(tr("The range needs two hexadecimal addresses: \"%1\" is not one.")
                          .arg(!start ? m_start->text() : m_end->text()));
            return;
        }
        // Equal addresses are refused too: as the end is exclusive, 200 to 200 holds no byte.
        if (*end <= *start) {
            setStatus(tr("The range is empty: its end 0x%1 must lie after its start 0x%2.")
                          .arg(QString::number(*end, 16).toUpper(), QString::number(*start, 16).toUpper()));
            return;
        }
        options.start = *start;
        options.end = *end;
    }
    // The scan holds a pointer to this member, not a copy, so that cancelScan, reject and the
    // destructor can reach a running scan. The member must therefore outlive the worker.
    options.cancel = &m_cancelFlag;
    // Called during the scan, so it only stores a number and leaves the progress bar to poll, as
    // widgets may be touched only from the window's thread. The clamp keeps the value within the
    // bar's range: 0.256 becomes 256, and 1.2 becomes 1000.
    options.progress = [this](double fraction) { m_permille = int(std::clamp(fraction, 0.0, 1.0) * 1000); };
    // These resets must come before the thread starts. A flag left up by an earlier cancel would
    // stop the new scan at once, and an old done flag would make poll collect a result that is not
    // there yet.
    m_cancelFlag = false;
    m_done = false;
    m_permille = 0;
    m_result = find::FindResult();
    // The cache is keyed by position in the vertex stream list, and after a new scan the same
    // number names a different stream.
    m_attributeCache.clear();
    for (QTableWidget *table : {m_meshes, m_vertexStreams, m_indexStreams}) {
        table->setSortingEnabled(false);
        table->setRowCount(0);
    }
    m_progress->setValue(0);
    setStatus(tr("Scanning..."));
    const QString source = m_source;
    const auto scan = [this, source, options] {
        // A scan that runs out of memory ends with a message; the dialog and
        // the window's list stay.
        try {
            m_pending = find::findLayout(source, options);
        } catch (const std::bad_alloc &) {
            m_pending = find::FindResult();
            m_pending.error = tr("Not enough memory for this operation.");
        }
        // Set last, once m_pending is complete. Until poll has seen this flag and joined the
        // worker, m_pending belongs to the worker and the window must not read it.
        m_done = true;
    };
    try {
        // Assigning to a std::thread that is still joinable terminates the program; the join in
        // poll has already released the previous one.
        m_worker = std::thread(scan);
    } catch (const std::system_error &) {
        // The result takes the usual way even so: the done flag is set on return, and the first
        // timer tick lets poll collect it.
        scan();  // no thread to be had: scan here, the window waits
    }
    // The result is empty by now, so this clears the attribute list of the previous scan and
    // updates the buttons.
    selectionChanged();
    m_timer->start();
}

// Only asks the scan to stop. The worker still finishes through its done flag, and poll then shows
// whatever result or error it left.
void DlgLayoutFinder::cancelScan()
{
    m_cancelFlag = true;
    m_cancel->setEnabled(false);
    if (isScanning())
        setStatus(tr("Cancelling..."));
}

// Closes the dialog without waiting for the worker, so the window does not freeze on a long scan.
void DlgLayoutFinder::reject()
{
    // The worker sees the flag between two units of work; the destructor
    // joins it.
    m_cancelFlag = true;
    QDialog::reject();
}

void DlgLayoutFinder::poll()
{
    m_progress->setValue(m_permille.load());
    if (!m_done)
        return;
    m_timer->stop();
    // Not joinable when the scan ran in the window's thread for lack of a worker.
    if (m_worker.joinable())
        m_worker.join();
    // From here the tables read m_result, and m_pending is reset for the next scan. The signal
    // goes out last, so a receiver finds the tables, status and buttons already up to date.
    m_result = std::move(m_pending);
    m_pending = find::FindResult();
    showResult();
    refreshButtons();
    emit scanFinished();
}

void DlgLayoutFinder::showResult()
{
    // On failure the tables stay empty, as startScan left them, and only the message changes.
    if (!m_result.ok) {
        setStatus(m_result.error);
        m_progress->setValue(0);
        return;
    }
    m_progress->setValue(m_progress->maximum());
    setStatus(tr("0x%1 to 0x%2: %3 mesh suggestions, %4 vertex streams, %5 index streams.")
                  .arg(QString::number(m_result.start, 16).toUpper(), QString::number(m_result.end, 16).toUpper())
                  .arg(m_result.meshes.size())
                  .arg(m_result.vertexStreams.size())
                  .arg(m_result.indexStreams.size()));
    const auto &vertices = m_result.vertexStreams;
    const auto &indices = m_result.indexStreams;
    const auto vertexCells = [](const find::VertexStream &v, std::vector<Cell> &cells) {
        cells.push_back({address(v.address), double(v.address)});
        cells.push_back({QString::number(v.stride), double(v.stride)});
        cells.push_back({elementTypeName(v.type), double(int(v.type))});
        cells.push_back({QString::number(v.count), double(v.count)});
    };
    // maxIndex adds the column that only the index stream table has: score plus seven cells fill
    // its eight columns. A mesh row goes without it: score, four vertex cells and six index cells
    // make eleven.
    const auto indexCells = [](const find::IndexStream &s, std::vector<Cell> &cells, bool maxIndex) {
        cells.push_back({address(s.address), double(s.address)});
        cells.push_back({indexTypeNames().value(int(s.type)), double(int(s.type))});
        // The half places a restart variant directly after its plain encoding: encoding 1 sorts as
        // 1, with restart as 1.5, and encoding 2 follows.
        cells.push_back({encodingText(s), double(int(s.encoding)) + (s.restart ? 0.5 : 0)});
        cells.push_back({excessText(s), double(s.excessBytes[0] + s.excessBytes[1] + s.excessBytes[2])});
        cells.push_back({QString::number(s.indexCount), double(s.indexCount)});
        if (maxIndex)
            cells.push_back({QString::number(s.maxIndex), double(s.maxIndex)});
        cells.push_back({QString::number(s.triangleCount), double(s.triangleCount)});
    };
    // Shows three decimals but sorts by the full value, so two scores that both read 0.988 can
    // still be ordered.
    const auto score = [](double value) { return Cell{QString::number(value, 'f', 3), value}; };

    // Entries whose streams the result does not hold are left out.
    std::vector<int> meshes;
    // Collects the indexes of the usable suggestions, so row and entry can differ: if suggestion 1
    // is dropped, row 1 carries entry 2. That is why setRow gets m and not r for the meshes.
    for (int m = 0; m < int(m_result.meshes.size()); ++m) {
        const find::MeshSuggestion &s = m_result.meshes[std::size_t(m)];
        if (s.vertexStream >= 0 && std::size_t(s.vertexStream) < vertices.size() && s.indexStream >= 0 &&
            std::size_t(s.indexStream) < indices.size())
            meshes.push_back(m);
    }
    fillTable(m_meshes, int(meshes.size()), [&](int r) {
        const int m = meshes[std::size_t(r)];
        const find::MeshSuggestion &s = m_result.meshes[std::size_t(m)];
        std::vector<Cell> cells{score(s.score)};
        vertexCells(vertices[std::size_t(s.vertexStream)], cells);
        indexCells(indices[std::size_t(s.indexStream)], cells, false);
        setRow(m_meshes, r, m, cells);
    });
    fillTable(m_vertexStreams, int(vertices.size()), [&](int r) {
        std::vector<Cell> cells{score(vertices[std::size_t(r)].score)};
        vertexCells(vertices[std::size_t(r)], cells);
        setRow(m_vertexStreams, r, r, cells);
    });
    fillTable(m_indexStreams, int(indices.size()), [&](int r) {
        std::vector<Cell> cells{score(indices[std::size_t(r)].score)};
        indexCells(indices[std::size_t(r)], cells, true);
        setRow(m_indexStreams, r, r, cells);
    });
    // Without a mesh suggestion the streams are all there is to show.
    if (meshes.empty() && !vertices.empty())
        m_tabs->setCurrentWidget(m_vertexStreams);
    else if (meshes.empty() && !indices.empty())
        m_tabs->setCurrentWidget(m_indexStreams);
    else
        m_tabs->setCurrentWidget(m_meshes);
    // Needed even after the tables have selected their first rows: setting the tab that is already
    // current sends no signal, and rows selected in the other tables do not count for the visible
    // one.
    selectionChanged();
}

// Returns the entry's index in its result list, not the row number, which stops matching once the
// user sorts; -1 when no row is selected.
int DlgLayoutFinder::selectedEntry(const QTableWidget *table) const
{
    const QList<QTableWidgetItem *> items = table->selectedItems();
    for (const QTableWidgetItem *item : items)
        if (item->column() == 0)
            return item->data(kEntryRole).toInt();
    return -1;
}

// The position stream behind the current row, taken directly or through a mesh suggestion; null on
// the index stream tab or without a selection. The pointer leads into m_result, so it must not be
// kept across a new scan.
const find::VertexStream *DlgLayoutFinder::selectedVertexStream(int *index) const
{
    int v = -1;
    if (m_tabs->currentWidget() == m_meshes) {
        const int m = selectedEntry(m_meshes);
        if (m >= 0 && std::size_t(m) < m_result.meshes.size())
            v = m_result.meshes[std::size_t(m)].vertexStream;
    } else if (m_tabs->currentWidget() == m_vertexStreams) {
        v = selectedEntry(m_vertexStreams);
    }
    if (v < 0 || std::size_t(v) >= m_result.vertexStreams.size())
        return nullptr;
    if (index)
        *index = v;
    return &m_result.vertexStreams[std::size_t(v)];
}

void DlgLayoutFinder::selectionChanged()
{
    // The second step: the other attributes inside the position stream's
    // stride (a few thousand sampled vertices: quick enough to run here).
    int index = -1;
    const find::VertexStream *positions = isScanning() ? nullptr : selectedVertexStream(&index);
    m_attributes.clear();
    m_attributeError.clear();
    if (positions) {
        // Mesh suggestions that share a vertex stream share one cache entry, so moving between
        // them searches once. A failed search is not stored and runs again at the next selection.
        auto cached = m_attributeCache.find(index);
        if (cached == m_attributeCache.end()) {
            QString error;
            std::vector<find::AttributeSuggestion> found =
                find::findAttributes(m_source, *positions, m_bigEndian, &error);
            if (!error.isEmpty())
                m_attributeError = error;
            else
                cached = m_attributeCache.emplace(index, std::move(found)).first;
        }
        if (cached != m_attributeCache.end())
            m_attributes = cached->second;
    }
    // Filling cells and setting check states would otherwise fire itemChanged and run the check
    // box handler on a half-built table.
    const QSignalBlocker block(m_attributeTable);
    m_attributeTable->setSortingEnabled(false);
    m_attributeTable->clearContents();
    m_attributeTable->setRowCount(int(m_attributes.size()));
    for (int r = 0; r < int(m_attributes.size()); ++r) {
        const find::AttributeSuggestion &a = m_attributes[std::size_t(r)];
        setRow(m_attributeTable, r, r,
               {{roleText(a.role), double(int(a.role))},
                {QString::number(a.offset), double(a.offset)},
                {address(a.address), double(a.address)},
                {elementTypeName(a.type), double(int(a.type))},
                {QString::number(a.score, 'f', 3), a.score}});
        // The box sits in the role column, which is the only column the check box handler and
        // chosen() look at. Each new selection starts with nothing checked.
        QTableWidgetItem *use = m_attributeTable->item(r, 0);
        use->setFlags(use->flags() | Qt::ItemIsUserCheckable);
        use->setCheckState(Qt::Unchecked);
    }
    m_attributeTable->resizeColumnsToContents();
    // The error is tested first because a failed search also leaves the list empty and would
    // otherwise read as nothing found.
    if (!m_attributeError.isEmpty())
        m_attributeStatus->setText(m_attributeError);
    else if (!positions)
        m_attributeStatus->setText(tr("Select a mesh suggestion or a vertex stream."));
    else if (m_attributes.empty())
        m_attributeStatus->setText(tr("No normals or texcoords found beside the positions."));
    else
        m_attributeStatus->setText(tr("Check the attributes to apply with the positions."));
    refreshButtons();
}

void DlgLayoutFinder::refreshButtons()
{
    const bool scanning = isScanning();
    m_scan->setEnabled(!scanning);
    // Testing the flag as well keeps Cancel disabled while a cancelled scan winds down, even if a
    // tab change refreshes the buttons.
    m_cancel->setEnabled(scanning && !m_cancelFlag);
    // Asks the same function that applyChosen uses, so Apply is enabled just when there is
    // something to apply.
    m_apply->setEnabled(!scanning && chosen().has_value());
}

// Builds the choice anew from the current tab: a mesh gives vertices and indices, the stream tabs
// give one of the two and leave the other unset. No value comes back during a scan or without a
// valid selected row.
std::optional<DlgLayoutFinder::Choice> DlgLayoutFinder::chosen() const
{
    if (isScanning())
        return std::nullopt;
    Choice choice;
    QWidget *current = m_tabs->currentWidget();
    if (current == m_meshes) {
        const int m = selectedEntry(m_meshes);
        if (m < 0 || std::size_t(m) >= m_result.meshes.size())
            return std::nullopt;
        const find::MeshSuggestion &s = m_result.meshes[std::size_t(m)];
        if (s.vertexStream < 0 || std::size_t(s.vertexStream) >= m_result.vertexStreams.size() ||
            s.indexStream < 0 || std::size_t(s.indexStream) >= m_result.indexStreams.size())
            return std::nullopt;
        choice.vertices = m_result.vertexStreams[std::size_t(s.vertexStream)];
        choice.indices = m_result.indexStreams[std::size_t(s.indexStream)];
    } else if (current == m_vertexStreams) {
        const int v = selectedEntry(m_vertexStreams);
        if (v < 0 || std::size_t(v) >= m_result.vertexStreams.size())
            return std::nullopt;
        choice.vertices = m_result.vertexStreams[std::size_t(v)];
    } else {
        const int i = selectedEntry(m_indexStreams);
        if (i < 0 || std::size_t(i) >= m_result.indexStreams.size())
            return std::nullopt;
        choice.indices = m_result.indexStreams[std::size_t(i)];
    }
    // Attributes lie within a vertex stream's stride, so an index stream alone carries none and
    // leaves the switch-off option at its default.
    if (choice.vertices) {
        for (int r = 0; r < m_attributeTable->rowCount(); ++r) {
            const QTableWidgetItem *use = m_attributeTable->item(r, 0);
            const int a = use ? use->data(kEntryRole).toInt() : -1;
            if (use && use->checkState() == Qt::Checked && a >= 0 && std::size_t(a) < m_attributes.size())
                choice.attributes.push_back(m_attributes[std::size_t(a)]);
        }
        choice.switchOffOthers = m_switchOff->isChecked();
    }
    return choice;
}

// Reached from both the Apply button and a double-click, so it checks for a choice itself and does
// nothing without one.
void DlgLayoutFinder::applyChosen()
{
    const std::optional<Choice> choice = chosen();
    if (!choice)
        return;
    // Without an applier the dialog closes as accepted, and the choice can still be read through
    // chosen(). With one it stays open, so the user can try several rows in turn and read each
    // outcome in the status line.
    if (!m_applier) {
        accept();
        return;
    }
    QString error;
    if (m_applier(*choice, &error))
        setStatus(tr("Applied to the panel."));
    else
        setStatus(error);
}
