#include "workspace/layout_finder_dialog.h"

#include "app/mainwindow.h"
#include "app/prompter.h"
#include "widgets/hex_spin_box.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString hex(qint64 v) { return QStringLiteral("0x") + QString::number(v, 16).toUpper(); }

}  // namespace

DlgLayoutFinder::DlgLayoutFinder(const QString &source, bool bigEndian, QWidget *parent)
    : QDialog(parent), m_source(source), m_bigEndian(bigEndian)
{
    setObjectName(QStringLiteral("DlgLayoutFinder"));
    setWindowTitle(tr("Find Layout"));
    auto *layout = new QVBoxLayout(this);

    m_sourceLabel = new QLabel(tr("Source: %1 (%2)").arg(QFileInfo(source).fileName(),
                                                          bigEndian ? tr("big-endian") : tr("little-endian")),
                               this);
    layout->addWidget(m_sourceLabel);

    auto *rangeRow = new QHBoxLayout;
    m_range = new QCheckBox(tr("Range"), this);
    m_range->setObjectName(QStringLiteral("checkBoxFindRange"));
    m_start = new CHexSpinBox(this);
    m_start->setObjectName(QStringLiteral("spinBoxFindRangeStart"));
    m_end = new CHexSpinBox(this);
    m_end->setObjectName(QStringLiteral("spinBoxFindRangeEnd"));
    for (CHexSpinBox *box : {m_start, m_end}) {
        box->setRange(0, 2147483647);
        box->setEnabled(false);
    }
    m_end->setValue(int(std::min<qint64>(QFileInfo(source).size(), 2147483647)));
    connect(m_range, &QCheckBox::toggled, m_start, &QWidget::setEnabled);
    connect(m_range, &QCheckBox::toggled, m_end, &QWidget::setEnabled);
    rangeRow->addWidget(m_range);
    rangeRow->addWidget(new QLabel(tr("from"), this));
    rangeRow->addWidget(m_start);
    rangeRow->addWidget(new QLabel(tr("to"), this));
    rangeRow->addWidget(m_end);
    m_scan = new QPushButton(tr("Scan"), this);
    m_scan->setObjectName(QStringLiteral("pushButtonFindScan"));
    rangeRow->addWidget(m_scan);
    layout->addLayout(rangeRow);

    auto *progressRow = new QHBoxLayout;
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progressBarFind"));
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("pushButtonFindCancel"));
    m_cancel->setEnabled(false);
    progressRow->addWidget(m_progress);
    progressRow->addWidget(m_cancel);
    layout->addLayout(progressRow);

    m_status = new QLabel(this);
    layout->addWidget(m_status);

    m_table = new QTableWidget(0, 10, this);
    m_table->setObjectName(QStringLiteral("tableWidgetFindMeshes"));
    m_table->setHorizontalHeaderLabels({tr("Score"), tr("Vertex Address"), tr("Stride"), tr("Type"),
                                        tr("Vertex Count"), tr("Index Address"), tr("Index Type"), tr("Encoding"),
                                        tr("Excess Bytes"), tr("Index Count")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_table);

    auto *buttons = new QDialogButtonBox(this);
    m_apply = buttons->addButton(tr("Apply"), QDialogButtonBox::AcceptRole);
    m_apply->setObjectName(QStringLiteral("pushButtonFindApply"));
    m_apply->setEnabled(false);
    buttons->addButton(QDialogButtonBox::Close);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_table, &QTableWidget::itemSelectionChanged, this,
            [this] { m_apply->setEnabled(!isScanning() && chosen().has_value()); });
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this] {
        if (chosen())
            accept();
    });
    connect(m_scan, &QPushButton::clicked, this, &DlgLayoutFinder::startScan);
    connect(m_cancel, &QPushButton::clicked, this, &DlgLayoutFinder::cancelScan);

    m_timer = new QTimer(this);
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, &DlgLayoutFinder::poll);
    resize(900, 480);
}

DlgLayoutFinder::~DlgLayoutFinder()
{
    m_cancelFlag = true;
    if (m_worker.joinable())
        m_worker.join();
}

void DlgLayoutFinder::startScan()
{
    if (isScanning())
        return;
    find::FindOptions options;
    options.bigEndian = m_bigEndian;
    if (m_range->isChecked()) {
        options.start = m_start->value();
        options.end = m_end->value();
    }
    options.cancel = &m_cancelFlag;
    options.progress = [this](double fraction) { m_permille = int(fraction * 1000); };
    m_cancelFlag = false;
    m_done = false;
    m_permille = 0;
    m_table->setRowCount(0);
    m_apply->setEnabled(false);
    m_scan->setEnabled(false);
    m_cancel->setEnabled(true);
    m_status->setText(tr("Scanning..."));
    const QString source = m_source;
    m_worker = std::thread([this, source, options] {
        m_pending = find::findLayout(source, options);
        m_done = true;
    });
    m_timer->start();
}

void DlgLayoutFinder::cancelScan()
{
    m_cancelFlag = true;
    m_cancel->setEnabled(false);
}

void DlgLayoutFinder::poll()
{
    m_progress->setValue(m_permille.load());
    if (!m_done)
        return;
    m_timer->stop();
    m_worker.join();
    m_result = std::move(m_pending);
    m_pending = find::FindResult();
    m_scan->setEnabled(true);
    m_cancel->setEnabled(false);
    showResult();
    emit scanFinished();
}

void DlgLayoutFinder::showResult()
{
    if (!m_result.ok) {
        m_status->setText(m_result.error);
        m_progress->setValue(0);
        return;
    }
    m_progress->setValue(1000);
    m_status->setText(tr("%1 mesh suggestions (%2 vertex streams, %3 index streams).")
                          .arg(m_result.meshes.size())
                          .arg(m_result.vertexStreams.size())
                          .arg(m_result.indexStreams.size()));
    const int rows = int(std::min<std::size_t>(m_result.meshes.size(), 100));
    m_table->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        const find::MeshSuggestion &m = m_result.meshes[std::size_t(r)];
        const find::VertexStream &v = m_result.vertexStreams[std::size_t(m.vertexStream)];
        const find::IndexStream &s = m_result.indexStreams[std::size_t(m.indexStream)];
        QString encoding = polygonEncodingNames().value(int(s.encoding));
        if (s.restart)
            encoding += tr(" (restart)");
        const QStringList cells{QString::number(m.score, 'f', 3),
                                hex(v.address),
                                QString::number(v.stride),
                                elementTypeName(v.type),
                                QString::number(v.count),
                                hex(s.address),
                                indexTypeNames().value(int(s.type)),
                                encoding,
                                QStringLiteral("%1, %2, %3").arg(s.excessBytes[0]).arg(s.excessBytes[1]).arg(s.excessBytes[2]),
                                QString::number(s.indexCount)};
        for (int c = 0; c < cells.size(); ++c)
            m_table->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    if (rows > 0)
        m_table->selectRow(0);
}

std::optional<DlgLayoutFinder::Choice> DlgLayoutFinder::chosen() const
{
    const int row = m_table->currentRow();
    if (row < 0 || std::size_t(row) >= m_result.meshes.size() || !m_table->item(row, 0) ||
        !m_table->item(row, 0)->isSelected())
        return std::nullopt;
    const find::MeshSuggestion &m = m_result.meshes[std::size_t(row)];
    return Choice{m_result.vertexStreams[std::size_t(m.vertexStream)], m_result.indexStreams[std::size_t(m.indexStream)]};
}

void applyLayoutToPanel(QWidget *window, const DlgLayoutFinder::Choice &choice, bool bigEndian)
{
    const auto spin = [window](const char *name) { return window->findChild<QSpinBox *>(QLatin1String(name)); };
    const auto combo = [window](const char *name) { return window->findChild<QComboBox *>(QLatin1String(name)); };
    const auto check = [window](const char *name) {
        return window->findChild<QAbstractButton *>(QLatin1String(name));
    };
    const auto setCheck = [&](const char *name, bool on) {
        if (QAbstractButton *b = check(name))
            b->setChecked(on);
    };
    const auto setSpin = [&](const char *name, qint64 value) {
        if (QSpinBox *s = spin(name))
            s->setValue(int(std::min<qint64>(value, s->maximum())));
    };
    const auto setCombo = [&](const char *name, const QString &text) {
        if (QComboBox *c = combo(name))
            c->setCurrentText(text);
    };
    // The position row's own address, stride and type are the ones in use.
    setCheck("radioButtonAbsoluteAddress", true);
    setCheck("checkBoxSameStride", false);
    setCheck("checkBoxSameType", false);
    setCheck(bigEndian ? "radioButtonEndianBig" : "radioButtonEndian", true);
    setSpin("spinBoxVertexCount", choice.vertices.count);
    setCombo("comboBoxPositionType", elementTypeName(choice.vertices.type));
    setSpin("spinBoxPositionAddress", choice.vertices.address);
    setSpin("spinBoxPositionStride", choice.vertices.stride);

    setCheck("checkBoxImplicitStorage", false);
    setCombo("comboBoxVertexIndexEncoding", polygonEncodingNames().value(int(choice.indices.encoding)));
    setCombo("comboBoxVertexIndexDataType", indexTypeNames().value(int(choice.indices.type)));
    setSpin("spinBoxVertexIndexAddress", choice.indices.address);
    setSpin("spinBoxVertexIndexCount", choice.indices.indexCount);
    const bool excess = choice.indices.excessBytes[0] > 0 || choice.indices.excessBytes[1] > 0 ||
                        choice.indices.excessBytes[2] > 0;
    if (auto *group = window->findChild<QGroupBox *>(QStringLiteral("groupBoxExcessBytes")))
        group->setChecked(excess);
    setSpin("spinBoxExcessBytes1", choice.indices.excessBytes[0]);
    setSpin("spinBoxExcessBytes2", choice.indices.excessBytes[1]);
    setSpin("spinBoxExcessBytes3", choice.indices.excessBytes[2]);
    setCheck("checkBoxRestartFlag", choice.indices.restart);
}

void installLayoutFinder(MainWindow &window)
{
    QMenu *tools = window.findChild<QMenu *>(QStringLiteral("menuTools"));
    if (!tools)
        return;
    auto *action = new QAction(QCoreApplication::translate("MainWindow", "Find Layout (&F)"), &window);
    action->setObjectName(QStringLiteral("actionFindLayout"));
    tools->addAction(action);
    QObject::connect(action, &QAction::triggered, &window, [&window] {
        const ParameterList &list = window.parameterList();
        const QString source =
            list.IsMultiSource ? list.SourceFiles[std::size_t(slotIndex(SourceSlot::Position))] : list.SharedSource;
        if (source.isEmpty()) {
            prompter().warning(&window, QCoreApplication::translate("MainWindow", "Error"),
                               QCoreApplication::translate("MainWindow", "Specify a source file first."));
            return;
        }
        const QAbstractButton *big = window.findChild<QAbstractButton *>(QStringLiteral("radioButtonEndianBig"));
        const bool bigEndian = big && big->isChecked();
        DlgLayoutFinder dialog(source, bigEndian, &window);
        if (dialog.exec() != QDialog::Accepted)
            return;
        if (const std::optional<DlgLayoutFinder::Choice> choice = dialog.chosen())
            applyLayoutToPanel(&window, *choice, bigEndian);
    });
}
