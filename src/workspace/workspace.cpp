/*
 * Turns edits of the panel into a fresh preview and keeps the hex view in step with them. Edits
 * reach schedule(), whose timer calls decodeNow(); there gather() copies the panel's state on the
 * GUI thread, the thread pool decodes the copy, and takeResult() receives the outcome, again on
 * the GUI thread. A shared generation counter ties these together: a result is shown only while
 * its number is the newest. Address fields, the hex view's menu and clicked listing lines meet in
 * the hex view's current span kind, which decides the file it shows.
 */
#include "workspace/workspace.h"

#include "app/mainwindow.h"
#include "app/panel_compose.h"
#include "ui_mainwindow.h"
#include "workspace/workspace_docks.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QTextBlock>

#include <climits>

namespace {

// Material indices share the polygon index slot, so both kinds resolve to the same source file.
SourceSlot slotOf(SpanKind kind)
{
    switch (kind) {
    case SpanKind::Positions: return SourceSlot::Position;
    case SpanKind::Normals: return SourceSlot::Normal;
    case SpanKind::Texcoords: return SourceSlot::Texcoord;
    case SpanKind::Tangents: return SourceSlot::Tangent;
    case SpanKind::Binormals: return SourceSlot::Binormal;
    case SpanKind::Colors: return SourceSlot::Color;
    case SpanKind::BlendWeights: return SourceSlot::BlendWeight;
    case SpanKind::BlendIndices: return SourceSlot::BlendIndex;
    case SpanKind::PolygonIndices:
    case SpanKind::MaterialIndices: return SourceSlot::PolygonVertexIndex;
    }
    return SourceSlot::Position;
}

bool isVertexKind(SpanKind kind)
{
    return kind != SpanKind::PolygonIndices && kind != SpanKind::MaterialIndices;
}

bool isBlendKind(SpanKind kind) { return kind == SpanKind::BlendWeights || kind == SpanKind::BlendIndices; }

}  // namespace

// What one decode needs, copied out by gather() so that the worker never reads a widget or the
// window's list while the user edits them. `stored` holds one list for each stored mesh and stays
// empty without ShowList.
struct CWorkspace::Input {
    ParameterList list;
    LiveDecodeOptions options;
    std::vector<ParameterList> stored;
    std::vector<std::optional<BoneNode>> bones;
    PreviewToggles toggles;
};

CWorkspace::CWorkspace(MainWindow &window, Ui::MainWindow &ui)
    : QObject(&window), m_window(window), m_ui(ui), m_generation(std::make_shared<std::atomic<quint64>>(0))
{
    setObjectName(QStringLiteral("workspace"));
    // With two threads a new decode can start while a cancelled one is still on its way to its
    // next check.
    m_pool.setMaxThreadCount(2);
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &CWorkspace::decodeNow);

    m_preview = new CPreviewDock(&window);
    m_hex = new CHexDock(&window);
    m_listingAddresses = new QCheckBox(tr("Byte Addresses in Listings"), m_hex);
    m_listingAddresses->setObjectName(QStringLiteral("checkBoxListingAddresses"));
    m_listingAddresses->setChecked(true);
    m_listingAddresses->setToolTip(tr("Start every listing line with the byte address of its first value."));
    if (auto *layout = m_hex->widget()->layout())
        layout->addWidget(m_listingAddresses);

    connect(m_preview, &CPreviewDock::togglesChanged, this, &CWorkspace::decodeNow);
    connect(m_hex->view(), &CHexView::addressChosen, this,
            [this](SpanKind kind, qint64 offset) { setAddressFromOffset(kind, offset); });
    // Tools > Find Layout, which offers the selection as its range.
    connect(m_hex->view(), &CHexView::findLayoutRequested, this, [this] {
        if (QAction *find = m_window.findChild<QAction *>(QStringLiteral("actionFindLayout")))
            find->trigger();
    });
    connectEdits();

    // Listings: fixed-width, a click shows the line's bytes and vertex.
    QPlainTextEdit *listing = m_ui.plainTextEditDataInterpretation;
    listing->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    connect(listing, &QPlainTextEdit::cursorPositionChanged, this, [this, listing] {
        // Extending a selection moves the cursor too; without this test it would move the hex view
        // and start decodes.
        if (listing->textCursor().hasSelection())
            return;
        const QTextBlock block = listing->textCursor().block();
        const int at = listing->textCursor().positionInBlock();
        // Long listings hold several lines per block, split by line separators.
        const QString text = block.text();
        const int begin = text.lastIndexOf(QChar::LineSeparator, at - 1) + 1;
        int end = text.indexOf(QChar::LineSeparator, at);
        if (end < 0)
            end = text.size();
        showListingLine(text.mid(begin, end - begin));
    });
}

// Raising the counter makes running decodes see themselves as cancelled at their next check. The
// wait is needed because the workers use `this`; results already queued for it are dropped by Qt
// with the object.
CWorkspace::~CWorkspace()
{
    m_generation->fetch_add(1);
    m_pool.waitForDone();
}

// Wires the widgets the central widget holds now; one created later would not trigger a decode.
// These edits all end in schedule(), so a burst of changes gives one decode, after the last of
// them.
void CWorkspace::connectEdits()
{
    QWidget *panel = m_ui.centralWidget;
    const auto changed = [this] { schedule(); };
    for (QSpinBox *box : panel->findChildren<QSpinBox *>())
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, changed);
    for (QDoubleSpinBox *box : panel->findChildren<QDoubleSpinBox *>())
        connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this, changed);
    for (QComboBox *box : panel->findChildren<QComboBox *>()) {
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, changed);
        // A set list can gain or lose rows while the current index stays the same, which
        // currentIndexChanged does not report.
        connect(box->model(), &QAbstractItemModel::rowsInserted, this, changed);
        connect(box->model(), &QAbstractItemModel::rowsRemoved, this, changed);
    }
    for (QAbstractButton *button : panel->findChildren<QAbstractButton *>())
        connect(button, &QAbstractButton::toggled, this, changed);
    for (QGroupBox *group : panel->findChildren<QGroupBox *>())
        connect(group, &QGroupBox::toggled, this, changed);
    connect(m_ui.lineEditMappingBoneIndices, &QLineEdit::textChanged, this, changed);
    // A new source file is announced in the message panel.
    connect(m_ui.plainTextEditDigest, &QPlainTextEdit::textChanged, this, changed);

    for (int k = 0; k < kSpanKindCount; ++k) {
        const auto kind = static_cast<SpanKind>(k);
        if (QSpinBox *field = addressField(kind))
            connect(field, qOverload<int>(&QSpinBox::valueChanged), this, [this, kind] {
                // setAddressFromOffset() raises this flag around its own write, so that the write
                // does not move the hex view as typing in the field does.
                if (!m_writingAddress)
                    followField(kind);
            });
    }
    // The base is part of a relative address, so changing it moves the hex view to the new
    // absolute address of the current kind.
    connect(m_ui.spinBoxRelativeAddress, qOverload<int>(&QSpinBox::valueChanged), this,
            [this] { followField(m_hex->view()->currentKind()); });
}

QSpinBox *CWorkspace::addressField(SpanKind kind) const
{
    switch (kind) {
    case SpanKind::Positions: return m_ui.spinBoxPositionAddress;
    case SpanKind::Normals: return m_ui.spinBoxNormalAddress;
    case SpanKind::Texcoords: return m_ui.spinBoxTexcoordAddress;
    case SpanKind::Tangents: return m_ui.spinBoxTangentAddress;
    case SpanKind::Binormals: return m_ui.spinBoxBinormalAddress;
    case SpanKind::Colors: return m_ui.spinBoxColorAddress;
    case SpanKind::BlendWeights: return m_ui.spinBoxBlendWeightAddress;
    case SpanKind::BlendIndices: return m_ui.spinBoxBlendIndexAddress;
    case SpanKind::PolygonIndices: return m_ui.spinBoxVertexIndexAddress;
    case SpanKind::MaterialIndices: return nullptr;
    }
    return nullptr;
}

namespace {

// The base a field's address is counted from, as the readers count it.
qint64 fieldBase(const Ui::MainWindow &ui, SpanKind kind)
{
    if (!isVertexKind(kind) || !ui.radioButtonRelativeAddress->isChecked())
        return 0;
    // Blend data uses the base only if its own check box is both enabled and checked; a tick left
    // in a disabled box does not count.
    if (isBlendKind(kind) &&
        !(ui.checkBoxIsBlendInfoAddressRelative->isEnabled() && ui.checkBoxIsBlendInfoAddressRelative->isChecked()))
        return 0;
    return ui.spinBoxRelativeAddress->value();
}

}  // namespace

// With a base of 0x100 a field holding 0x20 gives 0x120; where the base does not apply it gives
// 0x20. Empty for a kind without a field.
std::optional<qint64> CWorkspace::absoluteAddress(SpanKind kind) const
{
    const QSpinBox *field = addressField(kind);
    if (!field)
        return std::nullopt;
    return fieldBase(m_ui, kind) + field->value();
}

bool CWorkspace::setAddressFromOffset(SpanKind kind, qint64 offset)
{
    QSpinBox *field = addressField(kind);
    if (!field)
        return false;
    const qint64 value = offset - fieldBase(m_ui, kind);
    // Tested in 64 bits before the cast to int below. With a base of 0x100, offset 0x120 becomes
    // 0x20, while 0x80 becomes -0x80, which a field starting at 0 refuses.
    if (value < field->minimum() || value > field->maximum()) {
        m_hex->setNote(tr("0x%1 lies before the relative address 0x%2; it cannot be the %3 address.")
                           .arg(QString::number(offset, 16).toUpper(),
                                QString::number(fieldBase(m_ui, kind), 16).toUpper(),
                                QCoreApplication::translate("SpanKind", spanKindName(kind))));
        return false;
    }
    m_hex->setNote(QString());
    m_writingAddress = true;
    field->setValue(static_cast<int>(value));
    m_writingAddress = false;
    // The flag kept followField() out, and a spin box emits nothing when its value is unchanged,
    // so the kind is set and the decode scheduled by hand.
    m_hex->view()->setCurrentKind(kind);
    schedule();
    return true;
}

// The order matters: refreshHexSource() picks the file by the current kind, and goTo() needs that
// file loaded. Material indices have no address, so for them the view does not move.
void CWorkspace::followField(SpanKind kind)
{
    m_hex->view()->setCurrentKind(kind);
    refreshHexSource();
    if (const std::optional<qint64> address = absoluteAddress(kind))
        m_hex->view()->goTo(*address);
}

void CWorkspace::refreshHexSource()
{
    const ParameterList &list = m_window.parameterList();
    const SpanKind kind = m_hex->view()->currentKind();
    const QString path = list.sourcePathFor(slotOf(kind));
    // Loads only when the path changed or the view holds no bytes; otherwise each new result would
    // load the same file again.
    if (path != m_hex->view()->fileName() || m_hex->view()->fileSize() == 0)
        m_hex->view()->setFile(path);
    m_hex->setBigEndian(m_ui.radioButtonEndianBig->isChecked());
    // Only the runs read from the file shown.
    std::vector<AttributeSpans> shown;
    // Attributes can come from different files, and an offset in one means nothing in another.
    for (const AttributeSpans &s : m_lastResult.Spans)
        if (m_lastList.sourcePathFor(slotOf(s.Kind)) == path)
            shown.push_back(s);
    m_hex->view()->setSpans(std::move(shown));
}

void CWorkspace::schedule() { m_debounce.start(); }

// Notes the newest generation so far. If that is 7, the result of decode 7 leaves the camera alone
// and the request waits for 8 or later.
void CWorkspace::frameNextResult()
{
    m_frameNext = true;
    m_frameAfter = m_generation->load();
}

// Must run on the GUI thread, since it reads the widgets and the window's current list.
std::shared_ptr<CWorkspace::Input> CWorkspace::gather()
{
    auto input = std::make_shared<Input>();
    const bool fromList = m_ui.checkBoxReferenceFromList->isChecked();
    ComposeOptions compose;
    compose.omitSkeleton = true;
    compose.widgetsOnly = !fromList;
    const PanelWidgetState state = m_window.panelState();
    OneMeshList composed = composeOneMeshList(state, m_window.panelSets(), m_window.parameterList(), compose);
    // When the first compose gives no mesh, a second try leaves the material groups out, so that
    // they alone do not cost the preview its mesh.
    if (!composed.meshComposed) {
        compose.omitMaterialGroups = true;
        composed = composeOneMeshList(state, m_window.panelSets(), m_window.parameterList(), compose);
    }
    input->list = std::move(composed.list);
    input->options.unitDivisor = m_window.engine().unitDivisor();
    input->options.check.hideMesh = true;
    const bool noSetLists = m_ui.comboBoxPolygonParamSets->count() == 0 && m_ui.comboBoxVertexParamSets->count() == 0;
    input->options.check.hideVertexSet = !fromList || noSetLists;
    input->options.check.hideSet = !fromList || noSetLists;
    input->options.check.hideUV = !fromList || m_ui.comboBoxUVSets->count() == 0;
    input->toggles = m_preview->toggles();
    // An empty combo box reports index -1, which becomes set 0.
    input->toggles.UVSet = std::max(0, m_ui.comboBoxUVSets->currentIndex());
    if (!fromList)
        input->toggles.UVSet = 0;
    input->bones = m_window.parameterList().BoneNodeList;
    if (input->toggles.ShowList) {
        const ParameterList &current = m_window.parameterList();
        for (const MeshParamSet &mesh : current.MeshParamSets) {
            // Each stored mesh gets a copy of the list with the other meshes removed, so that it
            // is decoded as a one-mesh list like the panel's. This costs a whole list for each
            // mesh, hence only with ShowList.
            ParameterList one = current;
            one.MeshParamSets = {mesh};
            one.BoneNodeList.clear();
            input->stored.push_back(std::move(one));
        }
    }
    return input;
}

void CWorkspace::decodeNow()
{
    // A direct call already takes in the edits still waiting; a running timer would decode the
    // same state again.
    m_debounce.stop();
    std::shared_ptr<Input> input = gather();
    // fetch_add returns the old value, so + 1 gives this decode's own number. The first is 1,
    // which leaves 0 for "none yet". From here on older decodes count as cancelled.
    const quint64 generation = m_generation->fetch_add(1) + 1;
    std::shared_ptr<std::atomic<quint64>> newest = m_generation;
    ++m_running;
    m_pool.start([this, input, generation, newest] {
        const auto cancelled = [&] { return newest->load() != generation; };
        auto result = std::make_shared<LiveDecodeResult>(decodeLive(input->list, input->options, cancelled));
        std::shared_ptr<PreviewModel> model;
        if (!result->Cancelled && !cancelled()) {
            std::vector<Scene::Mesh> stored;
            for (const ParameterList &one : input->stored) {
                // The partial list is not used: the counter only grows, so the test after the loop
                // fails too and no model is built.
                if (cancelled())
                    break;
                LiveDecodeOptions options = input->options;
                LiveDecodeResult r = decodeLive(one, options, cancelled);
                if (r.Decoded)
                    stored.push_back(std::move(r.Mesh));
            }
            if (!cancelled())
                model = buildPreviewModel(result->Mesh, result->Decoded, result->Message, input->toggles, stored,
                                          input->bones, result->DiffuseTexture, result->DiffuseUVSet);
        }
        // Queued even after a cancel, then with a null model, so that takeResult() can count the
        // decode as finished.
        QMetaObject::invokeMethod(
            this, [this, generation, result, model] { takeResult(generation, result, model); }, Qt::QueuedConnection);
    });
    m_lastList = input->list;
}

void CWorkspace::takeResult(quint64 generation, const std::shared_ptr<LiveDecodeResult> &result,
                            const std::shared_ptr<PreviewModel> &model)
{
    // Counted down before the test, or dropped results would leave decodePending() true for good.
    --m_running;
    if (generation != m_generation->load() || !model)
        return;
    m_shown = generation;
    m_lastResult = std::move(*result);
    const bool layout = model->View.FrontGrid;
    const bool frame = m_frameNext && generation > m_frameAfter;
    if (frame)
        m_frameNext = false;
    // Evaluated before setModel() replaces the old model and before m_layoutShown is updated.
    // Ordinary edits give false and keep the user's view.
    const bool first = m_preview->view()->model() == nullptr || layout != m_layoutShown || frame;
    m_layoutShown = layout;
    m_preview->view()->setModel(model, first);
    refreshHexSource();
    emit resultShown();
}

// "01A0  12:  0.5" gives byte 0x1A0 and index 12; "12:  0.5" gives the index alone. A line that
// fits neither pattern changes nothing.
void CWorkspace::showListingLine(const QString &line)
{
    // "<address>  <index>:  values" with the address column, "<index>:" without.
    static const QRegularExpression withAddress(QStringLiteral("^\\s*([0-9A-Fa-f]+)  \\s*(\\d+):"));
    static const QRegularExpression plain(QStringLiteral("^\\s*(\\d+):"));
    int index = -1;
    QRegularExpressionMatch m = withAddress.match(line);
    if (m.hasMatch()) {
        bool ok = false;
        const qint64 address = m.captured(1).toLongLong(&ok, 16);
        index = m.captured(2).toInt();
        if (ok) {
            qint64 element = -1;
            const int kind = m_hex->view()->kindAt(address, &element);
            if (kind >= 0)
                m_hex->view()->setCurrentKind(static_cast<SpanKind>(kind));
            m_hex->view()->goTo(address);
        }
    } else if ((m = plain.match(line)).hasMatch()) {
        index = m.captured(1).toInt();
    }
    if (index >= 0) {
        // The highlighted vertex goes into the model when it is built, so showing it takes a new
        // decode, here without the debounce.
        m_preview->setHighlight(index);
        decodeNow();
    }
}

// The window becomes the workspace's QObject parent and deletes it, so callers must not delete the
// returned pointer.
CWorkspace *installWorkspace(MainWindow &window, Ui::MainWindow &ui)
{
    auto *workspace = new CWorkspace(window, ui);
    // The docks sit beside the panel, one above the other, when the screen
    // has room for both; otherwise below it, side by side, so that the
    // whole panel and its listing stay in view. The window sizes itself to
    // both (the panel and its listing take the room a larger window gains).
    window.setDockNestingEnabled(true);
    constexpr int kDockWidth = 560;
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen the docks go beside the panel. A panel 1000 wide needs 1560: a room of 1920
    // puts the docks on the right, one of 1366 puts them below.
    const int room = screen ? screen->availableGeometry().width() : INT_MAX;
    const bool beside = ui.centralWidget->sizeHint().width() + kDockWidth <= room;
    const Qt::DockWidgetArea area = beside ? Qt::RightDockWidgetArea : Qt::BottomDockWidgetArea;
    window.addDockWidget(area, workspace->previewDock());
    window.addDockWidget(area, workspace->hexDock());
    // splitDockWidget() divides the space of a dock already placed, so the docks are added first.
    window.splitDockWidget(workspace->previewDock(), workspace->hexDock(), beside ? Qt::Vertical : Qt::Horizontal);
    return workspace;
}
