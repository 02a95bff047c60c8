/*
 * Keeps the panel's widgets and the draft held by the document in step, in both directions. An
 * edit runs sync(), which reads the widgets into one state value and sets it as the draft; a draft
 * changed elsewhere comes back through draftChanged() and is written into the widgets. Two flags,
 * m_reading and m_writing, keep these paths from setting each other off. A table of attribute
 * rows, filled in the constructor, ties widgets to members of the state, and the corner mapping
 * lines are built in code and attached to those rows before the edits are connected.
 */
#include "app/panel_binder.h"

#include "ui_mainwindow.h"

#include "widgets/hex_spin_box.h"
#include "widgets/right_clickable_spin_box.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScopedValueRollback>

#include <climits>
#include <limits>
#include <QSpinBox>

namespace {

// A row without a mapping line passes null here and gets a default-constructed PanelMapping, so
// callers need no check of their own.
PanelMapping readMappingLine(const MappingWidgets *m)
{
    PanelMapping mapping;
    if (!m)
        return mapping;
    // The combo's index is taken as the enum value, so the order of its items must match
    // AttributeMapping. The bounds keep the cast within 0 to 2: an empty selection, index -1,
    // reads as 0.
    mapping.mapping = static_cast<AttributeMapping>(qBound(0, m->mapping->currentIndex(), 2));
    mapping.cornerStep = m->cornerStep->value();
    mapping.componentStep = m->componentStep->value();
    mapping.count = m->count->value();
    mapping.indexAddress = fieldValue64(m->indexAddress);
    mapping.indexType = m->indexType->currentText();
    return mapping;
}

// Reads one attribute line whatever its state: values of disabled or unchecked fields are taken
// too, and the checked and enabled flags go along to tell the reader of the state whether they
// count.
PanelRow readRow(const AttributeRowWidgets &w)
{
    PanelRow row;
    // A row without a check box cannot be switched off, so it reads as both checked and enabled.
    row.checked = !w.check || w.check->isChecked();
    row.enabled = !w.check || w.check->isEnabled();
    row.address = fieldValue64(w.address);
    row.stride = w.stride->value();
    row.type = w.type->currentText();
    row.mapping = readMappingLine(w.mapping);
    return row;
}

// A stride field keeps the minimum of its last enabled state while disabled;
// a value given to it then must not be clamped by that old minimum.
void setStride(QSpinBox *box, int value)
{
    // Example: a disabled box with minimum 12 that is given 4 gets minimum 4 and then holds 4,
    // while an enabled one would stay at 12. A negative value lowers the minimum no further than
    // 0, and setValue() then clamps it to 0.
    if (!box->isEnabled() && value < box->minimum())
        box->setMinimum(qMax(value, 0));
    box->setValue(value);
}

// Selects by exact, case-sensitive text. A text that is not in the list leaves the current
// selection as it is, so the combo may afterwards show something other than what was asked for;
// writeFields() reads the widgets back at its end and the draft then follows the combo.
void setCombo(QComboBox *combo, const QString &text)
{
    const int at = combo->findText(text);
    if (at >= 0)
        combo->setCurrentIndex(at);
}

// The counterpart of readMappingLine(), with the same match between enum value and combo index. It
// sets values only; which of the fields are enabled is left to applyMappingRules().
void writeMappingLine(MappingWidgets *m, const PanelMapping &mapping)
{
    if (!m)
        return;
    m->mapping->setCurrentIndex(static_cast<int>(mapping.mapping));
    m->cornerStep->setValue(mapping.cornerStep);
    m->componentStep->setValue(mapping.componentStep);
    m->count->setValue(mapping.count);
    setFieldValue64(m->indexAddress, mapping.indexAddress);
    setCombo(m->indexType, mapping.indexType);
}

// The word of a mappable row in object names and in its line's label.
const char *mappingRowName(SpanKind kind)
{
    // The first role that can be mapped per corner and belongs to this kind gives the name. For
    // any other kind the result is null, which addMappingBox() takes as a row without a mapping
    // line.
    for (const AttributeRoleInfo &role : attributeRoles())
        if (role.PerCorner && spanKindOf(role.Role) == kind)
            return role.PanelName;
    return nullptr;
}

}  // namespace

// The sets callback is called on every sync() without a check and so must hold a function; the
// material groups callback may be empty. The ui and the document are kept by reference or used
// through it and must outlive the binder's use of them.
PanelBinder::PanelBinder(Ui::MainWindow &ui, LayoutDocument &document, std::function<const PanelSets &()> sets,
                         std::function<MaterialGroupDescription()> materialGroups, QObject *parent)
    : QObject(parent), m_ui(ui), m_doc(document), m_sets(std::move(sets)), m_materialGroups(std::move(materialGroups))
{
    // Each entry names the kind, the member of PanelWidgetState it is read into and written from,
    // the check box (null where the attribute has none), the address, stride and type widgets, and
    // the list of type names. The mapping line is not given here; addMappingBox() fills it in.
    m_rows = {
        {SpanKind::Positions, &PanelWidgetState::position, nullptr, ui.spinBoxPositionAddress,
         ui.spinBoxPositionStride, ui.comboBoxPositionType, &positionTypeNames()},
        {SpanKind::Normals, &PanelWidgetState::normal, ui.checkBoxNormals, ui.spinBoxNormalAddress,
         ui.spinBoxNormalStride, ui.comboBoxNormalType, &tbnTypeNames()},
        {SpanKind::Texcoords, &PanelWidgetState::texcoord, ui.checkBoxTexcoords, ui.spinBoxTexcoordAddress,
         ui.spinBoxTexcoordStride, ui.comboBoxTexcoordType, &texcoordTypeNames()},
        {SpanKind::Tangents, &PanelWidgetState::tangent, ui.checkBoxTangents, ui.spinBoxTangentAddress,
         ui.spinBoxTangentStride, ui.comboBoxTangentType, &tbnTypeNames()},
        {SpanKind::Binormals, &PanelWidgetState::binormal, ui.checkBoxBinormals, ui.spinBoxBinormalAddress,
         ui.spinBoxBinormalStride, ui.comboBoxBinormalType, &tbnTypeNames()},
        {SpanKind::Colors, &PanelWidgetState::color, ui.checkBoxColors, ui.spinBoxColorAddress,
         ui.spinBoxColorStride, ui.comboBoxColorType, &colorTypeNames()},
        {SpanKind::BlendWeights, &PanelWidgetState::blendWeight, nullptr, ui.spinBoxBlendWeightAddress,
         ui.spinBoxBlendWeightStride, ui.comboBoxBlendWeightType, &colorTypeNames()},
        {SpanKind::BlendIndices, &PanelWidgetState::blendIndex, nullptr, ui.spinBoxBlendIndexAddress,
         ui.spinBoxBlendIndexStride, ui.comboBoxBlendIndexType, &indexTypeNames()},
    };
    // The order matters: connectEdits() finds the mapping widgets as children of the vertex
    // attributes box, so they must have been created by then. Building them first also means that
    // their initial values do not run sync().
    addMappingBox();
    connectEdits();
    connect(&m_doc, &LayoutDocument::draftChanged, this, &PanelBinder::draftChanged);
    // Gives the new mapping lines their first enabled states; later calls come with each edit.
    applyMappingRules();
}

// Builds the mapping widgets and points the rows at them. If the vertex attributes box has no grid
// layout nothing is built, the rows stay without a mapping line, and the code that uses the lines
// skips them.
void PanelBinder::addMappingBox()
{
    auto *vertexGrid = qobject_cast<QGridLayout *>(m_ui.groupBoxVertexAttributes->layout());
    if (!vertexGrid)
        return;
    auto *box = new QGroupBox(tr("Corner Mapping"), m_ui.groupBoxVertexAttributes);
    box->setObjectName(QStringLiteral("groupBoxCornerMapping"));
    m_mappingBox = box;
    box->setToolTip(tr("How each attribute's values meet the polygons: one per vertex, one per polygon corner "
                       "(Corner Step: bytes between the corners inside one polygon's record; 0: a record per "
                       "corner), or an array of its own (Count values) with an index stream of its own read in "
                       "the polygon set's encoding. Component Step: bytes between the components of one value "
                       "(0: side by side)."));
    // Two lines per attribute, in the panel's four columns: the mapping and
    // its steps, then the own array's count and index stream.
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(4, 4, 4, 4);
    const QString headers[2][3] = {{tr("Mapping"), tr("Corner Step"), tr("Component Step")},
                                   {tr("Count"), tr("Index Address"), tr("Index Type")}};
    // The two header lines take grid rows 0 and 1. Column 0 stays free for the attribute labels,
    // hence c + 1.
    for (int h = 0; h < 2; ++h)
        for (int c = 0; c < 3; ++c)
            grid->addWidget(new QLabel(headers[h][c], box), h, c + 1);
    // The rows keep pointers into this vector, so it must not reallocate while it grows. At most
    // one line is added per row, and reserving that many up front keeps every pointer valid;
    // adding lines later would need the pointers set anew.
    m_mappingLines.reserve(m_rows.size());
    // The first attribute takes grid rows 2 and 3, the next one 4 and 5, and so on. A row skipped
    // for want of a name leaves no gap, as the counter moves only after a line is placed.
    int line = 2;
    const QString reset = tr("Right-click: reset.");
    for (AttributeRowWidgets &row : m_rows) {
        const char *name = mappingRowName(row.kind);
        if (!name)
            continue;
        // The untranslated word goes into the object names, which must not change with the
        // language; the translated one goes into labels and tool tips.
        const QString word = QString::fromLatin1(name);
        const QString what = tr(name);
        MappingWidgets m;
        // Names, limits and describes a spin box. The object name follows the pattern of the
        // form's own fields: "spinBox", the attribute's word, then the role.
        const auto spin = [&](QSpinBox *b, const char *role, int maximum, const QString &tip) {
            b->setObjectName(QStringLiteral("spinBox") + word + QLatin1String(role));
            b->setRange(0, maximum);
            b->setFocusPolicy(Qt::StrongFocus);
            b->setToolTip(tip + QLatin1Char(' ') + reset);
            return b;
        };
        const auto combo = [&](const char *role, const QStringList &items, const QString &tip) {
            auto *c = new QComboBox(box);
            c->setObjectName(QStringLiteral("comboBox") + word + QLatin1String(role));
            c->addItems(items);
            c->setFocusPolicy(Qt::StrongFocus);
            c->setToolTip(tip);
            return c;
        };
        m.mapping = combo("Mapping", attributeMappingNames(),
                          tr("%1: one value per vertex, per polygon corner, or indexed per corner.").arg(what));
        m.cornerStep = spin(new CRightClickableSpinBox(box), "CornerStep", 65535,
                            tr("%1 per corner: bytes from one corner's value to the next inside one polygon's "
                               "record; 0: one record per corner.")
                                .arg(what));
        m.componentStep = spin(new CRightClickableSpinBox(box), "ComponentStep", 65535,
                               tr("%1: bytes from one component of a value to the next; 0: side by side.").arg(what));
        m.count = spin(new CRightClickableSpinBox(box), "MappingCount", INT_MAX,
                       tr("%1 indexed: the number of values in its own array.").arg(what));
        // The int range set here is only the start: connectEdits() finds this box as a CHexSpinBox
        // and widens its maximum to 64 bits.
        m.indexAddress = spin(new CHexSpinBox(box), "IndexAddress", INT_MAX,
                              tr("%1 indexed: the address of its own index stream, one index per corner, read in "
                                 "the polygon set's encoding.")
                                  .arg(what));
        m.indexType = combo("IndexType", indexTypeNames(), tr("%1 indexed: the type of its own indices.").arg(what));
        // Preselects the second entry of the index type names instead of the first.
        m.indexType->setCurrentIndex(1);
        grid->addWidget(new QLabel(what, box), line, 0);
        grid->addWidget(m.mapping, line, 1);
        grid->addWidget(m.cornerStep, line, 2);
        grid->addWidget(m.componentStep, line, 3);
        grid->addWidget(m.count, line + 1, 1);
        grid->addWidget(m.indexAddress, line + 1, 2);
        grid->addWidget(m.indexType, line + 1, 3);
        m_mappingLines.push_back(m);
        // Valid only because of the reserve() above the loop.
        row.mapping = &m_mappingLines.back();
        line += 2;
    }
    // rowCount() is the first row after those in use, so the box lands below the existing fields
    // and spans all their columns.
    vertexGrid->addWidget(box, vertexGrid->rowCount(), 0, 1, vertexGrid->columnCount());
}

// Sets only enabled states and leaves the values alone, so a step or count entered earlier is
// still there when its mapping is chosen again. It has to run after any change of a row's check
// box or mapping.
void PanelBinder::applyMappingRules()
{
    for (const AttributeRowWidgets &row : m_rows) {
        MappingWidgets *m = row.mapping;
        if (!m)
            continue;
        // A check box that is itself disabled counts as off even if it is still ticked.
        const bool inUse = !row.check || (row.check->isChecked() && row.check->isEnabled());
        const auto mapping = static_cast<AttributeMapping>(m->mapping->currentIndex());
        m->mapping->setEnabled(inUse);
        m->componentStep->setEnabled(inUse);
        // The corner step has a meaning only for per-corner values, and the count and index stream
        // below only for indexed ones. The component step applies to all mappings and follows the
        // row alone.
        m->cornerStep->setEnabled(inUse && mapping == AttributeMapping::PerCorner);
        for (QWidget *w : {static_cast<QWidget *>(m->count), static_cast<QWidget *>(m->indexAddress),
                           static_cast<QWidget *>(m->indexType)})
            w->setEnabled(inUse && mapping == AttributeMapping::Indexed);
    }
}

// Does not set m_writing, so when called outside writeFields() each field that really changes runs
// sync() and the draft follows by itself. A kind without a mapping line is ignored.
void PanelBinder::writeMapping(SpanKind kind, const AttributeRecord &record)
{
    for (const AttributeRowWidgets &row : m_rows)
        if (row.kind == kind && row.mapping) {
            writeMappingLine(row.mapping, panelMappingOf(record));
            applyMappingRules();
        }
}

// Returns the default mapping both for a kind that has no row and for a row that has no mapping
// line.
PanelMapping PanelBinder::readMapping(SpanKind kind) const
{
    for (const AttributeRowWidgets &row : m_rows)
        if (row.kind == kind)
            return readMappingLine(row.mapping);
    return PanelMapping();
}

namespace {

// Spin boxes and combos in the scrolling panel take the wheel only when they
// have the focus (a click or Tab gives it); otherwise the wheel scrolls the panel.
class WheelOnlyWithFocus : public QObject {
public:
    using QObject::QObject;

protected:
    // The cast to QWidget relies on the filter being installed on widgets only, as connectEdits()
    // does.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->hasFocus())
            return false;
        // Ignored and filtered out: the event goes on to the scroll area.
        event->ignore();
        return true;
    }
};

}  // namespace

// Runs once, from the constructor, and covers the widgets that exist at that moment: a spin box,
// combo or button added to the panel later would neither start sync() nor get the wheel rule.
void PanelBinder::connectEdits()
{
    // One filter object serves all the widgets and is owned by the binder.
    auto *wheel = new WheelOnlyWithFocus(this);
    const auto changed = [this] { sync(); };
    for (QWidget *part : {static_cast<QWidget *>(m_ui.groupBoxVertexAttributes),
                          static_cast<QWidget *>(m_ui.groupBoxPolygonAttributes),
                          static_cast<QWidget *>(m_ui.groupBoxEndianness)}) {
        for (QAbstractSpinBox *box : part->findChildren<QAbstractSpinBox *>()) {
            // StrongFocus takes focus from a click or Tab but not from the wheel. With a policy
            // that includes the wheel, scrolling over a field could give it the focus, and the
            // filter would then let the wheel change its value.
            box->setFocusPolicy(Qt::StrongFocus);
            box->installEventFilter(wheel);
        }
        for (QComboBox *box : part->findChildren<QComboBox *>()) {
            box->setFocusPolicy(Qt::StrongFocus);
            box->installEventFilter(wheel);
        }
        // Address fields hold 64-bit values (sources beyond 2 GiB) and tell
        // every change of them, also one past the int range.
        for (QSpinBox *box : part->findChildren<QSpinBox *>()) {
            // The 64-bit signal takes the place of valueChanged(int) here. The lower limit is kept
            // and only the upper one is raised.
            if (auto *address = qobject_cast<CHexSpinBox *>(box)) {
                address->setWideRange(address->minimum(), std::numeric_limits<qint64>::max());
                connect(address, &CHexSpinBox::value64Changed, this, changed);
            } else {
                connect(box, qOverload<int>(&QSpinBox::valueChanged), this, changed);
            }
        }
        for (QDoubleSpinBox *box : part->findChildren<QDoubleSpinBox *>())
            connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this, changed);
        for (QComboBox *box : part->findChildren<QComboBox *>()) {
            connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, changed);
            // The items of a combo can change while its current index stays the same, and
            // readFields() also records an item count, so insertions and removals start a sync()
            // as well.
            connect(box->model(), &QAbstractItemModel::rowsInserted, this, changed);
            connect(box->model(), &QAbstractItemModel::rowsRemoved, this, changed);
        }
        // Covers check boxes and radio buttons alike. Choosing another radio button of a group
        // toggles two buttons, so sync() runs twice, and the second run leaves the final state in
        // the draft.
        for (QAbstractButton *button : part->findChildren<QAbstractButton *>())
            connect(button, &QAbstractButton::toggled, this, changed);
        for (QGroupBox *group : part->findChildren<QGroupBox *>())
            connect(group, &QGroupBox::toggled, this, changed);
    }
    // Line edits are not among the kinds gathered above, so this one is connected by name.
    connect(m_ui.lineEditMappingBoneIndices, &QLineEdit::textChanged, this, changed);
    connect(m_ui.checkBoxReferenceFromList, &QAbstractButton::toggled, this, changed);
    // The combos of these boxes get only the wheel rule; their changes are not connected to sync()
    // here.
    for (QWidget *part : {static_cast<QWidget *>(m_ui.groupBoxParameterList), static_cast<QWidget *>(m_ui.groupBoxMaterials),
                          static_cast<QWidget *>(m_ui.groupBoxSkeleton), static_cast<QWidget *>(m_ui.groupBoxPreview)})
        for (QComboBox *box : part->findChildren<QComboBox *>()) {
            box->setFocusPolicy(Qt::StrongFocus);
            box->installEventFilter(wheel);
        }
}

// Takes a snapshot of the widgets without changing any of them. Where a switch can be disabled
// while still ticked, as with implicit storage or the excess bytes, both facts are recorded and
// nothing is decided here.
PanelWidgetState PanelBinder::readFields() const
{
    const Ui::MainWindow *ui = &m_ui;
    PanelWidgetState s;
    s.vertexCount = ui->spinBoxVertexCount->value();
    s.isRelative = ui->radioButtonRelativeAddress->isChecked();
    s.relativeAddress = fieldValue64(ui->spinBoxRelativeAddress);
    s.sameStride = ui->checkBoxSameStride->isChecked();
    s.sameStrideValue = ui->spinBoxSameStride->value();
    s.sameType = ui->checkBoxSameType->isChecked();
    s.sameTypeText = ui->comboBoxSameType->currentText();
    s.boundingBox = ui->groupBoxBoundingBox->isChecked();
    s.boundingBoxAddress = fieldValue64(ui->spinBoxBoundingBox);
    // row.row is a pointer to a member of PanelWidgetState, so each table entry fills its own
    // PanelRow.
    for (const AttributeRowWidgets &row : m_rows)
        s.*row.row = readRow(row);
    // A combo without a selection gives -1, which is stored as 0.
    s.unitFactor = qMax(ui->comboBoxUnitFactor->currentIndex(), 0);

    s.skinning = ui->groupBoxSkinningInfo->isChecked();
    s.perVertexBoneCount = ui->spinBoxPerVertexBoneCount->value();
    s.implicitWeight = ui->checkBoxImplicitWeight->isChecked();
    s.blendRelativeEnabled = ui->checkBoxIsBlendInfoAddressRelative->isEnabled();
    s.blendRelative = ui->checkBoxIsBlendInfoAddressRelative->isChecked();
    s.boneIndexMapping = ui->groupBoxMappingBoneIndices->isChecked();
    s.userDefinedIndices = ui->checkBoxUseUserDefinedIndices->isChecked();
    s.mappingText = ui->lineEditMappingBoneIndices->text();
    s.mappingCount = ui->spinBoxMappingBoneIndexCount->value();
    s.mappingAddress = fieldValue64(ui->spinBoxMappingBoneIndexAddress);
    s.mappingType = ui->comboBoxMappingBoneIndexType->currentText();

    s.inverseTBN = ui->checkBoxInverseTBN->isChecked();
    s.colorAlpha = ui->checkBoxColorAlpha->isChecked();
    s.inverseColorStorage = ui->checkBoxInverseColorStorage->isChecked();
    s.flipUV = ui->checkBoxFlipUV->isChecked();
    // None is the result whenever none of the three axis buttons is checked, so its own button
    // need not be asked.
    s.invertAxis = ui->radioButtonInvertX->isChecked()   ? InvertAxis::X
                   : ui->radioButtonInvertY->isChecked() ? InvertAxis::Y
                   : ui->radioButtonInvertZ->isChecked() ? InvertAxis::Z
                                                         : InvertAxis::None;
    s.translation = {ui->doubleSpinBoxTranslationX->value(), ui->doubleSpinBoxTranslationY->value(),
                     ui->doubleSpinBoxTranslationZ->value()};
    s.rotation = {ui->doubleSpinBoxRotationX->value(), ui->doubleSpinBoxRotationY->value(),
                  ui->doubleSpinBoxRotationZ->value()};
    s.scaling = {ui->doubleSpinBoxScalingX->value(), ui->doubleSpinBoxScalingY->value(),
                 ui->doubleSpinBoxScalingZ->value()};
    s.bigEndian = ui->radioButtonEndianBig->isChecked();

    s.vertexIndexCount = ui->spinBoxVertexIndexCount->value();
    s.vertexIndexAddress = fieldValue64(ui->spinBoxVertexIndexAddress);
    s.implicitStorageEnabled = ui->checkBoxImplicitStorage->isEnabled();
    s.implicitStorage = ui->checkBoxImplicitStorage->isChecked();
    s.excessBytesEnabled = ui->groupBoxExcessBytes->isEnabled();
    s.excessBytes = ui->groupBoxExcessBytes->isChecked();
    s.excess = {ui->spinBoxExcessBytes1->value(), ui->spinBoxExcessBytes2->value(), ui->spinBoxExcessBytes3->value()};
    s.indexType = ui->comboBoxVertexIndexDataType->currentText();
    s.encoding = ui->comboBoxVertexIndexEncoding->currentText();
    s.restartFlag = ui->checkBoxRestartFlag->isChecked();
    s.zeroCalibration = ui->checkBoxZeroCalibration->isChecked();
    s.zeroAccumulation = ui->checkBoxZeroAccumulation->isChecked();
    s.reverseWinding = ui->checkBoxReverseWinding->isChecked();
    s.materialGroups = ui->groupBoxMaterialGroups->isChecked();
    s.materialGroupTypeEnabled = ui->comboBoxMaterialGroupInfoType->isEnabled();
    s.materialGroupTypeCount = ui->comboBoxMaterialGroupInfoType->count();
    s.materialGroupTypeCurrent = ui->comboBoxMaterialGroupInfoType->currentIndex();
    if (m_materialGroups)
        s.materialGroupDescription = m_materialGroups();

    // Stored as it is, so it is -1 while the list of UV sets has no selection; writeFields()
    // checks the range before using it.
    s.currentUVChannel = ui->comboBoxUVSets->currentIndex();
    s.referenceFromList = ui->checkBoxReferenceFromList->isChecked();
    return s;
}

// A ticked but disabled option counts as off, so the choice never asks for a display the panel
// currently rules out, while the tick survives until the option is enabled again.
PreviewChoice PanelBinder::previewChoice() const
{
    PreviewChoice choice;
    choice.attributes = m_ui.comboBoxPreviewAttributes->currentIndex();
    choice.pointCloud = m_ui.radioButtonPreviewPointCloud->isEnabled() && m_ui.radioButtonPreviewPointCloud->isChecked();
    choice.colors = m_ui.checkBoxPreviewColors->isEnabled() && m_ui.checkBoxPreviewColors->isChecked();
    return choice;
}

// The path from widgets to document. The draft is built afresh each time from all fields and the
// current sets, so no record of which widget changed is needed.
void PanelBinder::sync()
{
    // While writeFields() is at work each setter may signal a change. Reading then would put a mix
    // of old and new values into the draft, so these calls are dropped and one sync() follows at
    // the end.
    if (m_writing)
        return;
    applyMappingRules();
    // Setting the draft may announce a change while this call is still running; the flag makes
    // draftChanged() ignore it, so that the fields are not written back under the user's edit.
    const QScopedValueRollback<bool> guard(m_reading, true);
    MeshDraft draft;
    draft.fields = readFields();
    draft.sets = m_sets();
    m_doc.setDraft(draft);
}

// The argument saying which parts changed is not used: any change from elsewhere rewrites all the
// fields.
void PanelBinder::draftChanged(DraftParts)
{
    // The binder's own reading announces what the widgets already show.
    if (m_reading || m_writing)
        return;
    writeFields(m_doc.draft().fields);
}

// The path from document to widgets. Switches and types are set before the values, because the
// values depend on the state they leave: setStride() looks at whether a box is enabled and at its
// minimum.
void PanelBinder::writeFields(const PanelWidgetState &f)
{
    {
        // The guard lives in its own block so that m_writing is back to its old value before the
        // closing sync(), which would otherwise return at once.
        const QScopedValueRollback<bool> guard(m_writing, true);
        Ui::MainWindow *ui = &m_ui;
        // Switches and types.
        (f.bigEndian ? ui->radioButtonEndianBig : ui->radioButtonEndian)->setChecked(true);
        (f.isRelative ? ui->radioButtonRelativeAddress : ui->radioButtonAbsoluteAddress)->setChecked(true);
        ui->checkBoxSameStride->setChecked(f.sameStride);
        ui->checkBoxSameType->setChecked(f.sameType);
        setCombo(ui->comboBoxSameType, f.sameTypeText);
        ui->groupBoxBoundingBox->setChecked(f.boundingBox);
        for (const AttributeRowWidgets &w : m_rows) {
            const PanelRow &row = f.*w.row;
            // For a row without a check box the checked flag of the state has nowhere to go and is
            // dropped.
            if (w.check)
                w.check->setChecked(row.checked);
            setCombo(w.type, row.type);
        }
        ui->groupBoxSkinningInfo->setChecked(f.skinning);
        ui->spinBoxPerVertexBoneCount->setValue(f.perVertexBoneCount);
        ui->checkBoxImplicitWeight->setChecked(f.implicitWeight);
        ui->checkBoxIsBlendInfoAddressRelative->setChecked(f.blendRelative);
        ui->groupBoxMappingBoneIndices->setChecked(f.boneIndexMapping);
        ui->checkBoxUseUserDefinedIndices->setChecked(f.userDefinedIndices);
        setCombo(ui->comboBoxMappingBoneIndexType, f.mappingType);
        ui->checkBoxImplicitStorage->setChecked(f.implicitStorage);
        setCombo(ui->comboBoxVertexIndexEncoding, f.encoding);
        setCombo(ui->comboBoxVertexIndexDataType, f.indexType);
        ui->groupBoxExcessBytes->setChecked(f.excessBytes);
        ui->checkBoxRestartFlag->setChecked(f.restartFlag);
        ui->checkBoxZeroCalibration->setChecked(f.zeroCalibration);
        ui->checkBoxZeroAccumulation->setChecked(f.zeroAccumulation);
        ui->checkBoxReverseWinding->setChecked(f.reverseWinding);
        ui->checkBoxInverseTBN->setChecked(f.inverseTBN);
        ui->checkBoxColorAlpha->setChecked(f.colorAlpha);
        ui->checkBoxInverseColorStorage->setChecked(f.inverseColorStorage);
        ui->checkBoxFlipUV->setChecked(f.flipUV);
        switch (f.invertAxis) {
        case InvertAxis::X: ui->radioButtonInvertX->setChecked(true); break;
        case InvertAxis::Y: ui->radioButtonInvertY->setChecked(true); break;
        case InvertAxis::Z: ui->radioButtonInvertZ->setChecked(true); break;
        default: ui->radioButtonInvertNone->setChecked(true); break;
        }
        // An index outside the list leaves the selection alone; passing -1 on would clear it. With
        // three entries, 0 to 2 are accepted and 3 is skipped.
        if (f.unitFactor >= 0 && f.unitFactor < ui->comboBoxUnitFactor->count())
            ui->comboBoxUnitFactor->setCurrentIndex(f.unitFactor);

        // Values.
        ui->spinBoxVertexCount->setValue(f.vertexCount);
        setFieldValue64(ui->spinBoxRelativeAddress, f.relativeAddress);
        // Goes through setStride() like the strides of the rows, so that a disabled field takes
        // the draft's value too.
        setStride(ui->spinBoxSameStride, f.sameStrideValue);
        setFieldValue64(ui->spinBoxBoundingBox, f.boundingBoxAddress);
        for (const AttributeRowWidgets &w : m_rows) {
            const PanelRow &row = f.*w.row;
            setFieldValue64(w.address, row.address);
            setStride(w.stride, row.stride);
            writeMappingLine(w.mapping, row.mapping);
        }
        ui->lineEditMappingBoneIndices->setText(f.mappingText);
        ui->spinBoxMappingBoneIndexCount->setValue(f.mappingCount);
        setFieldValue64(ui->spinBoxMappingBoneIndexAddress, f.mappingAddress);
        ui->spinBoxVertexIndexCount->setValue(f.vertexIndexCount);
        setFieldValue64(ui->spinBoxVertexIndexAddress, f.vertexIndexAddress);
        ui->spinBoxExcessBytes1->setValue(f.excess[0]);
        ui->spinBoxExcessBytes2->setValue(f.excess[1]);
        ui->spinBoxExcessBytes3->setValue(f.excess[2]);
        ui->doubleSpinBoxTranslationX->setValue(f.translation[0]);
        ui->doubleSpinBoxTranslationY->setValue(f.translation[1]);
        ui->doubleSpinBoxTranslationZ->setValue(f.translation[2]);
        ui->doubleSpinBoxRotationX->setValue(f.rotation[0]);
        ui->doubleSpinBoxRotationY->setValue(f.rotation[1]);
        ui->doubleSpinBoxRotationZ->setValue(f.rotation[2]);
        ui->doubleSpinBoxScalingX->setValue(f.scaling[0]);
        ui->doubleSpinBoxScalingY->setValue(f.scaling[1]);
        ui->doubleSpinBoxScalingZ->setValue(f.scaling[2]);
        // The same check as for the unit factor: the list may hold fewer sets than the draft's
        // channel calls for, and then the present choice stays.
        if (f.currentUVChannel >= 0 && f.currentUVChannel < ui->comboBoxUVSets->count())
            ui->comboBoxUVSets->setCurrentIndex(f.currentUVChannel);
    }
    // What the enabling rules and the stride minimums made of it.
    sync();
}
