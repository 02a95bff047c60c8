/*
 * Turns changes of the document into decoded previews and keeps the hex view on the attribute
 * being edited. The document's signals restart a debounce timer; decodeNow then copies the inputs
 * with gather and hands them to a worker under a new generation number, and takeResult, back on
 * the GUI thread, shows the result if that number is still the newest. The hex side runs beside
 * this: a moved address or a change of the current attribute leads to followAttribute, which picks
 * the file and scrolls. m_writingAddress breaks the loop when the hex view itself is the origin.
 */
#include "workspace/workspace.h"

#include "widgets/prompter.h"

#include "workspace/workspace_docks.h"

#include <QCheckBox>
#include <QLayout>

namespace {

// Names the source slot whose file a kind of bytes is read from. Material indices have no slot of
// their own here and share the polygon indices' one.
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

}  // namespace

struct CWorkspace::Input {
    ParameterList list;
    LiveDecodeOptions options;
    std::vector<ParameterList> stored;
    std::vector<std::optional<BoneNode>> bones;
    PreviewToggles toggles;
    QString hint;  // nothing to decode yet: what to do first
};

CWorkspace::CWorkspace(LayoutDocument &document, QWidget *dockParent)
    : QObject(dockParent), m_doc(document), m_generation(std::make_shared<std::atomic<quint64>>(0))
{
    setObjectName(QStringLiteral("workspace"));
    // With two threads a newer decode can start while a cancelled one is still stopping.
    m_pool.setMaxThreadCount(2);
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &CWorkspace::decodeNow);

    m_preview = new CPreviewDock(dockParent);
    m_hex = new CHexDock(dockParent);
    m_listingAddresses = new QCheckBox(tr("Byte Addresses in Listings"), m_hex);
    m_listingAddresses->setObjectName(QStringLiteral("checkBoxListingAddresses"));
    m_listingAddresses->setChecked(true);
    m_listingAddresses->setToolTip(tr("Start every listing line with the byte address of its first value."));
    if (auto *layout = m_hex->widget()->layout())
        layout->addWidget(m_listingAddresses);

    connect(m_preview, &CPreviewDock::togglesChanged, this, &CWorkspace::decodeNow);
    connect(m_hex->view(), &CHexView::addressChosen, this,
            [this](SpanKind kind, qint64 offset) { setAddressFromOffset(kind, offset); });
    connect(m_hex->view(), &CHexView::readChosen, this, [this](int target, const QString &expression) {
        QString why;
        if (!m_doc.setDraftExpression(m_doc.draftFieldPath(target), expression, &why))
            prompter().warning(m_hex, tr("Error"), why);
    });
    connect(m_hex->view(), &CHexView::findLayoutRequested, this, &CWorkspace::findLayoutRequested);
    connect(m_hex->view(), &CHexView::selectionChanged, &m_doc, &LayoutDocument::setSelection);

    // Taken before draftChanged is connected, so that its first call compares with real addresses
    // and not with empty ones.
    m_addresses = addresses();
    connect(&m_doc, &LayoutDocument::draftChanged, this, &CWorkspace::draftChanged);
    connect(&m_doc, &LayoutDocument::listChanged, this, &CWorkspace::schedule);
    connect(&m_doc, &LayoutDocument::unitDivisorChanged, this, &CWorkspace::schedule);
    connect(&m_doc, &LayoutDocument::sourcesChanged, this, [this] {
        refreshHexSource();
        schedule();
    });
    connect(&m_doc, &LayoutDocument::currentAttributeChanged, this, [this](SpanKind kind) {
        if (!m_writingAddress)
            followAttribute(kind);
    });
    connect(&m_doc, &LayoutDocument::highlightChanged, m_preview->view(), &CPreviewWidget::setHighlight);
    m_hex->setBigEndian(m_doc.isBigEndian());
}

CWorkspace::~CWorkspace()
{
    // Moving the generation on cancels the running decodes; the wait is needed because their
    // lambdas use `this` to post the result.
    m_generation->fetch_add(1);
    m_pool.waitForDone();
}

std::array<std::optional<qint64>, kSpanKindCount> CWorkspace::addresses() const
{
    std::array<std::optional<qint64>, kSpanKindCount> out;
    for (int k = 0; k < kSpanKindCount; ++k)
        out[std::size_t(k)] = m_doc.absoluteAddress(static_cast<SpanKind>(k));
    return out;
}

void CWorkspace::draftChanged(DraftParts parts)
{
    if (parts & DraftPart::ByteOrder)
        m_hex->setBigEndian(m_doc.isBigEndian());
    // The hex view follows the attribute whose address moved.
    const auto now = addresses();
    if (!m_writingAddress) {
        // One edit can move several addresses; the first in SpanKind order is followed, since the
        // view shows one place at a time.
        for (int k = 0; k < kSpanKindCount; ++k)
            if (now[std::size_t(k)] != m_addresses[std::size_t(k)]) {
                const auto kind = static_cast<SpanKind>(k);
                m_doc.setCurrentAttribute(kind);
                followAttribute(kind);
                break;
            }
    }
    // Recorded even during a write from the hex view, or the next unrelated edit would see that
    // address as moved and scroll to it.
    m_addresses = now;
    schedule();
}

bool CWorkspace::setAddressFromOffset(SpanKind kind, qint64 offset)
{
    QString why;
    // While set, the signals raised by the write do not scroll the view away from the byte just
    // chosen.
    m_writingAddress = true;
    const bool written = m_doc.setAbsoluteAddress(kind, offset, &why);
    m_writingAddress = false;
    m_hex->setNote(why);
    if (!written)
        return false;
    m_hex->view()->setCurrentKind(kind);
    return true;
}

// The order matters: refreshHexSource picks the file by the view's current kind, and goTo must run
// on that file, not on the previous one.
void CWorkspace::followAttribute(SpanKind kind)
{
    m_hex->view()->setCurrentKind(kind);
    refreshHexSource();
    if (const std::optional<qint64> address = m_doc.absoluteAddress(kind))
        m_hex->view()->goTo(*address);
}

void CWorkspace::refreshHexSource()
{
    const SpanKind kind = m_hex->view()->currentKind();
    const QString path = m_doc.list().sourcePathFor(slotOf(kind));
    // An unchanged path is loaded again while the view holds no bytes, so a file that was missing
    // or empty gets another chance.
    if (path != m_hex->view()->fileName() || m_hex->view()->fileSize() == 0)
        m_hex->view()->setFile(path);
    // Only the runs read from the file shown.
    std::vector<AttributeSpans> shown;
    // The spans come from a decode, so their paths are looked up in the list composed for
    // decoding, not in the document's present one.
    for (const AttributeSpans &s : m_lastResult.Spans)
        if (m_lastList.sourcePathFor(slotOf(s.Kind)) == path)
            shown.push_back(s);
    m_hex->view()->setSpans(std::move(shown));
}

bool CWorkspace::listingByteAddresses() const { return m_listingAddresses->isChecked(); }

QString CWorkspace::hexSource() const { return m_hex->view()->fileName(); }

void CWorkspace::schedule() { m_debounce.start(); }

void CWorkspace::frameNextResult()
{
    m_frameNext = true;
    // With generation 7 the newest at this moment, a late result 7 does not reset the camera;
    // result 8 is the first that may.
    m_frameAfter = m_generation->load();
}

std::shared_ptr<CWorkspace::Input> CWorkspace::gather()
{
    auto input = std::make_shared<Input>();
    // Export's composition and checks: what the preview shows is what an
    // export of the panel writes. A polygon part that cannot be composed
    // (material groups without a type) still shows its vertices.
    OneMeshList composed = m_doc.compose(ComposeUse::WholeMesh);
    if (!composed.meshComposed) {
        ComposeOptions options = composeOptionsFor(ComposeUse::WholeMesh);
        options.omitMaterialGroups = true;
        composed = m_doc.compose(options);
    }
    // An empty panel is not an error: the preview says how to begin.
    const MeshDraft &draft = m_doc.draft();
    if (m_doc.list().sourcePathFor(SourceSlot::Position).isEmpty())
        input->hint = tr("Open a source file (File > Open) or a parameter list (File > Open Parameter List).");
    else if (draft.fields.vertexCount == 0 && draft.sets.vertexSets.empty())
        input->hint = tr("Set the vertex count and the position address, or let Tools > Find Layout look for a mesh.");
    input->list = std::move(composed.list);
    input->options.unitDivisor = m_doc.unitDivisor();
    input->options.check = draftCheckOptions(m_doc.draft(), false);
    input->options.listFolder = m_doc.listFolder();
    input->toggles = m_preview->toggles();
    input->toggles.UVSet = std::max(0, m_doc.draft().fields.currentUVChannel);
    input->bones = m_doc.list().BoneNodeList;
    if (input->toggles.ShowList) {
        const ParameterList &current = m_doc.list();
        // Each stored mesh becomes a list of its own, a copy of the current list cut down to that
        // mesh. The bones are left out because input->bones already carries them.
        for (const MeshParamSet &mesh : current.MeshParamSets) {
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
    // A call from elsewhere makes the waiting timer pointless: it would decode the same state a
    // second time.
    m_debounce.stop();
    std::shared_ptr<Input> input = gather();
    // fetch_add returns the old value: from 4 the counter goes to 5 and this decode is number 5,
    // which makes decode 4 see itself as cancelled.
    const quint64 generation = m_generation->fetch_add(1) + 1;
    std::shared_ptr<std::atomic<quint64>> newest = m_generation;
    // Changed on the GUI thread alone: the worker posts one takeResult for each start, cancelled
    // or not, and that call counts back down.
    ++m_running;
    ++m_started;
    m_pool.start([this, input, generation, newest] {
        const auto cancelled = [&] { return newest->load() != generation; };
        auto result = std::make_shared<LiveDecodeResult>(decodeLive(input->list, input->options, cancelled));
        std::shared_ptr<PreviewModel> model;
        if (!result->Cancelled && !cancelled()) {
            std::vector<Scene::Mesh> stored;
            for (const ParameterList &one : input->stored) {
                if (cancelled())
                    break;
                LiveDecodeOptions options = input->options;
                LiveDecodeResult r = decodeLive(one, options, cancelled);
                if (r.Decoded)
                    stored.push_back(std::move(r.Mesh));
            }
            if (!cancelled()) {
                model = buildPreviewModel(result->Mesh, result->Decoded, result->Message, input->toggles, stored,
                                          input->bones, result->DiffuseTexture, result->DiffuseUVSet);
                if (!input->hint.isEmpty()) {
                    // Cleared because the widget prefers a message to a hint.
                    model->Message.clear();
                    model->Hint = input->hint;
                }
            }
        }
        // Queued, so takeResult runs on the GUI thread. A null model tells it that the decode was
        // cancelled.
        QMetaObject::invokeMethod(
            this, [this, generation, result, model] { takeResult(generation, result, model); }, Qt::QueuedConnection);
    });
    // Set when the decode starts, so for a while it is newer than m_lastResult.
    m_lastList = input->list;
}

void CWorkspace::takeResult(quint64 generation, const std::shared_ptr<LiveDecodeResult> &result,
                            const std::shared_ptr<PreviewModel> &model)
{
    // Counted before the check, so dropped results do not leave decodePending true.
    --m_running;
    if (generation != m_generation->load() || !model)
        return;
    m_shown = generation;
    m_lastResult = std::move(*result);
    const bool layout = model->View.FrontGrid;
    const bool frame = m_frameNext && generation > m_frameAfter;
    if (frame)
        m_frameNext = false;
    const bool first = m_preview->view()->model() == nullptr || layout != m_layoutShown || frame;
    m_layoutShown = layout;
    m_preview->view()->setModel(model, first);
    refreshHexSource();
    emit resultShown();
}

void CWorkspace::setListing(QStringView listing) { m_listing = ListingIndex::build(listing); }

void CWorkspace::showListingLine(qint64 line)
{
    const ListingLine named = m_listing.line(line);
    // A negative field means that the line names no address or no vertex; the two are handled
    // apart, so a line may carry just one.
    if (named.address >= 0) {
        qint64 element = -1;
        // An address outside the spans leaves the attribute as it is and still moves the view.
        const int kind = m_hex->view()->kindAt(named.address, &element);
        if (kind >= 0)
            m_hex->view()->setCurrentKind(static_cast<SpanKind>(kind));
        m_hex->view()->goTo(named.address);
    }
    // Only the marker moves: nothing is composed or decoded again.
    if (named.index >= 0)
        m_doc.setHighlightedVertex(named.index);
}
