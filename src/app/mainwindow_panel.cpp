// The parameter panel: enabling rules, stride minimums, reading the widgets,
// loading records into them, and the panel resets.
#include "app/mainwindow.h"
#include "app/print_actions.h"

#include "widgets/hex_spin_box.h"
#include "widgets/prompter.h"
#include "app/panel_binder.h"
#include "workspace/workspace.h"
#include "dialogs/dlg_material_groups.h"
#include "ui_mainwindow.h"

#include <QScopedValueRollback>
#include <QStandardItemModel>

namespace {

// Switches one entry of a combo box on or off through its item model; a missing text or another
// kind of model leaves everything as it is. An entry that is switched off can no longer be picked
// by the user but stays selected if it was, so callers must move the selection themselves.
void setItemEnabled(QComboBox *combo, const QString &text, bool enabled)
{
    auto *model = qobject_cast<QStandardItemModel *>(combo->model());
    const int row = combo->findText(text);
    if (!model || row < 0)
        return;
    if (QStandardItem *item = model->item(row))
        item->setEnabled(enabled);
}

// Selects the type named by `dataType` in the row's kind list; an unknown
// number leaves the combo as it is.
void selectType(QComboBox *combo, const QStringList &names, int dataType)
{
    if (dataType >= 0 && dataType < names.size())
        combo->setCurrentText(names.at(dataType));
}

// Raising the minimum above the current value also raises the value: a box at 8 given the minimum
// 12 shows 12. A disabled box is skipped and keeps both.
void setBoxMinimum(QSpinBox *box, int minimum)
{
    if (box->isEnabled())
        box->setMinimum(minimum);
}

// A stride field keeps the minimum of its last enabled state while disabled;
// a value given to it then must not be clamped by that old minimum.
void setStride(QSpinBox *box, int value)
{
    // A disabled box with the old minimum 12 that gets 8 has its minimum lowered to 8 first, so 8
    // is kept. An enabled box clamps the value to its minimum as usual. qMax stops the lowered
    // minimum from going below 0.
    if (!box->isEnabled() && value < box->minimum())
        box->setMinimum(qMax(value, 0));
    box->setValue(value);
}

}  // namespace

// ---- reading the panel ---------------------------------------------------------

PanelWidgetState MainWindow::panelState() const
{
    // The binder keeps the draft equal to the widgets; the enabling rules
    // change widgets without a signal, so the draft is read once more.
    m_binder->sync();
    return m_doc->draft().fields;
}

VertexParamSet MainWindow::composeVertexSetFromPanel(const ComposeOptions &options) const
{
    return composeVertexSet(panelState(), m_panelSets, options);
}

// The warning is shown here, so a caller that gets an empty result has only to stop.
// composeMeshFromPanel works the same way.
std::optional<PolygonParamSet> MainWindow::composePolygonSetFromPanel(const ComposeOptions &options)
{
    std::optional<PolygonParamSet> set = composePolygonSet(panelState(), options);
    if (!set)
        prompter().warning(this, tr("Error"), tr("Invalid Material Group Parameters!"));
    return set;
}

std::optional<MeshParamSet> MainWindow::composeMeshFromPanel(const ComposeOptions &options)
{
    std::optional<MeshParamSet> mesh = composeMesh(panelState(), m_panelSets, options);
    if (!mesh)
        prompter().warning(this, tr("Error"), tr("Invalid Material Group Parameters!"));
    return mesh;
}

// The document composes from its draft, so the widgets are synced into it first. A failed mesh
// still returns the result; callers must look at meshComposed, as the warning alone does not stop
// them.
OneMeshList MainWindow::composeOneMeshListFromPanel(const ComposeOptions &options)
{
    m_binder->sync();
    OneMeshList result = m_doc->compose(options);
    if (!result.meshComposed)
        prompter().warning(this, tr("Error"), tr("Invalid Material Group Parameters!"));
    return result;
}

// ---- enabling rules and stride minimums -------------------------------------------

void MainWindow::refreshVertexRules()
{
    // Widgets changed during a pass can signal slots that call this method again; such a call
    // returns at once and the running pass goes on. refreshPolygonRules shares the flag, so
    // neither pass starts inside the other.
    if (m_refreshing)
        return;
    const QScopedValueRollback<bool> guard(m_refreshing, true);

    const bool sameStride = ui->checkBoxSameStride->isChecked();
    const bool sameType = ui->checkBoxSameType->isChecked();
    ui->spinBoxSameStride->setEnabled(sameStride);
    ui->comboBoxSameType->setEnabled(sameType);

    ui->spinBoxPositionAddress->setEnabled(true);
    ui->spinBoxPositionStride->setEnabled(!sameStride);
    ui->comboBoxPositionType->setEnabled(!sameType);

    // A row's check box is open while the rows its role needs are open and
    // ticked (tangents need normals and texture coordinates, binormals
    // tangents); the rows come in the role table's order, so a row's needs
    // are decided before it.
    unsigned usable = 0;
    for (const AttributeRowWidgets &row : m_binder->rows()) {
        if (!row.check)
            continue;  // positions and the blend rows have rules of their own
        const AttributeRole role = static_cast<AttributeRole>(row.kind);
        const unsigned needs = roleInfo(role).FlagNeeds;
        // usable collects the bits of the rows that are open and ticked. Unticking the normals
        // leaves their bit out, so tangents, which need it, are closed and add no bit of their
        // own, which closes the binormals in the same pass even if both boxes are still ticked.
        const bool allowed = (usable & needs) == needs;
        if (needs)
            row.check->setEnabled(allowed);
        if (allowed && row.check->isChecked())
            usable |= roleBit(role);
        // A box that is ticked but closed counts as unused. Its tick is kept, so the row comes
        // back as it was once its needs are met again.
        const bool inUse = row.check->isEnabled() && row.check->isChecked();
        row.address->setEnabled(inUse);
        row.stride->setEnabled(inUse && !sameStride);
        row.type->setEnabled(inUse && !sameType);
    }
    ui->groupBoxTBNStorage->setEnabled(ui->checkBoxNormals->isChecked());
    ui->groupBoxColorOptions->setEnabled(ui->checkBoxColors->isChecked());

    const bool relative = ui->radioButtonRelativeAddress->isChecked();
    ui->spinBoxRelativeAddress->setEnabled(relative);

    ui->groupBoxSkinningInfoOptions->setEnabled(ui->groupBoxSkinningInfo->isChecked());
    ui->checkBoxIsBlendInfoAddressRelative->setEnabled(relative);
    // Implicit weights need exactly one bone per vertex. With the count at 1 and the box ticked,
    // the weight row closes; with the count at 4 the box is closed and its tick ignored, so the
    // weight row is open.
    const bool oneBone = ui->spinBoxPerVertexBoneCount->value() == 1;
    ui->checkBoxImplicitWeight->setEnabled(oneBone);
    const bool weights = !(oneBone && ui->checkBoxImplicitWeight->isChecked());
    ui->labelBlendWeight->setEnabled(weights);
    ui->spinBoxBlendWeightAddress->setEnabled(weights);
    ui->spinBoxBlendWeightStride->setEnabled(weights);
    ui->comboBoxBlendWeightType->setEnabled(weights);
    ui->stackedWidgetDataSource->setCurrentIndex(ui->checkBoxUseUserDefinedIndices->isChecked() ? 1 : 0);

    // This comes last because setBoxMinimum skips disabled boxes: the enabled states must be final
    // before the minimums are given out.
    refreshStrideMinimums();
}

// Works out the minimums from a freshly synced draft and hands each row its own, which
// strideMinimumOf picks by role as a member of StrideMinimums. The shared stride box gets a
// separate minimum.
void MainWindow::refreshStrideMinimums()
{
    const StrideMinimums m = computeStrideMinimums(panelState());
    for (const AttributeRowWidgets &row : m_binder->rows())
        setBoxMinimum(row.stride, m.*strideMinimumOf(static_cast<AttributeRole>(row.kind)));
    setBoxMinimum(ui->spinBoxSameStride, m.same);
}

void MainWindow::refreshPolygonRules()
{
    if (m_refreshing)
        return;
    const QScopedValueRollback<bool> guard(m_refreshing, true);

    const QString ngon = polygonEncodingNames().at(int(PolygonEncoding::FbxNgon));
    const QString triangle = polygonEncodingNames().at(int(PolygonEncoding::Triangle));
    const QString strip = polygonEncodingNames().at(int(PolygonEncoding::TriangleStrip));

    const bool implicit = ui->checkBoxImplicitStorage->isChecked();
    setItemEnabled(ui->comboBoxVertexIndexEncoding, ngon, !implicit);
    // Switching an entry off does not deselect it, so a current ngon choice is moved to the
    // triangle entry. The slot this signals returns at once because of the guard, which is why the
    // encoding is read after the change, for the rules below.
    if (implicit && ui->comboBoxVertexIndexEncoding->currentText() == ngon)
        ui->comboBoxVertexIndexEncoding->setCurrentText(triangle);
    const QString encoding = ui->comboBoxVertexIndexEncoding->currentText();

    ui->spinBoxVertexIndexAddress->setEnabled(!implicit);
    ui->groupBoxIndexType->setEnabled(!implicit);
    ui->checkBoxZeroCalibration->setEnabled(!implicit);
    ui->groupBoxExcessBytes->setEnabled(!implicit && encoding != ngon);
    ui->checkBoxRestartFlag->setEnabled(!implicit && encoding == strip);

    const bool narrowIndices = encoding != ngon;
    setItemEnabled(ui->comboBoxVertexIndexDataType, indexTypeNames().at(int(IndexType::UINT8)), narrowIndices);
    setItemEnabled(ui->comboBoxVertexIndexDataType, indexTypeNames().at(int(IndexType::UINT16)), narrowIndices);
    // Ngon indices take INT32 here, as the two narrower entries have just been switched off and
    // one of them may still be selected. Going back to another encoding reopens them but leaves
    // INT32 chosen.
    if (!implicit && encoding == ngon)
        ui->comboBoxVertexIndexDataType->setCurrentText(indexTypeNames().at(int(IndexType::INT32)));

    // Children of an unchecked group box stay disabled by the group box itself.
    const bool excess = ui->groupBoxExcessBytes->isChecked();
    ui->spinBoxExcessBytes1->setEnabled(excess);
    ui->spinBoxExcessBytes2->setEnabled(excess && encoding == triangle);
    ui->spinBoxExcessBytes3->setEnabled(excess && encoding == triangle);
}

// The slots ignore their argument, as the pass reads the widgets itself. Type changes open or
// close nothing but still run it, because the stride minimums at its end come from the draft.
void MainWindow::on_checkBoxNormals_toggled(bool) { refreshVertexRules(); }
void MainWindow::on_checkBoxTexcoords_toggled(bool) { refreshVertexRules(); }
void MainWindow::on_checkBoxTangents_toggled(bool) { refreshVertexRules(); }
void MainWindow::on_checkBoxBinormals_toggled(bool) { refreshVertexRules(); }
void MainWindow::on_checkBoxColors_toggled(bool) { refreshVertexRules(); }
void MainWindow::on_checkBoxColorAlpha_toggled(bool) { refreshVertexRules(); }
void MainWindow::on_checkBoxSameStride_toggled(bool) { refreshVertexRules(); }
void MainWindow::on_checkBoxSameType_toggled(bool) { refreshVertexRules(); }
void MainWindow::on_comboBoxSameType_currentIndexChanged(int) { refreshVertexRules(); }
void MainWindow::on_comboBoxPositionType_currentIndexChanged(int) { refreshVertexRules(); }
void MainWindow::on_comboBoxNormalType_currentIndexChanged(int) { refreshVertexRules(); }
void MainWindow::on_comboBoxTexcoordType_currentIndexChanged(int) { refreshVertexRules(); }
void MainWindow::on_comboBoxTangentType_currentIndexChanged(int) { refreshVertexRules(); }
void MainWindow::on_comboBoxBinormalType_currentIndexChanged(int) { refreshVertexRules(); }
void MainWindow::on_comboBoxColorType_currentIndexChanged(int) { refreshVertexRules(); }
void MainWindow::on_comboBoxBlendWeightType_currentIndexChanged(int) { refreshVertexRules(); }
void MainWindow::on_comboBoxBlendIndexType_currentIndexChanged(int) { refreshVertexRules(); }
void MainWindow::on_radioButtonRelativeAddress_toggled(bool) { refreshVertexRules(); }
void MainWindow::on_groupBoxSkinningInfo_toggled(bool) { refreshVertexRules(); }
void MainWindow::on_spinBoxPerVertexBoneCount_valueChanged(int) { refreshVertexRules(); }
void MainWindow::on_checkBoxImplicitWeight_toggled(bool) { refreshVertexRules(); }
void MainWindow::on_checkBoxUseUserDefinedIndices_toggled(bool) { refreshVertexRules(); }
void MainWindow::on_checkBoxImplicitStorage_toggled(bool) { refreshPolygonRules(); }
void MainWindow::on_comboBoxVertexIndexEncoding_currentIndexChanged(int) { refreshPolygonRules(); }
void MainWindow::on_groupBoxExcessBytes_toggled(bool) { refreshPolygonRules(); }

void MainWindow::on_lineEditMappingBoneIndices_editingFinished()
{
    // The input dialog takes the focus from the line edit, which finishes
    // editing once more; that second round is not another check.
    if (m_checkingMappingText)
        return;
    const QScopedValueRollback<bool> guard(m_checkingMappingText, true);
    QString text = ui->lineEditMappingBoneIndices->text();
    // The loop ends when the text parses. Each answer is written to the line and checked again; a
    // cancelled prompt counts as empty text, which replaces what was typed.
    while (!parseMappingBoneIndices(text)) {
        text = askText(tr("Invalid Mapping Bone Index List"),
                       tr("The values must be non-negative integers and separated by commas:"), text)
                   .value_or(QString());
        ui->lineEditMappingBoneIndices->setText(text);
    }
}

// ---- resets ------------------------------------------------------------------------

void MainWindow::resetMeshOptions()
{
    ui->checkBoxInverseTBN->setChecked(false);
    ui->checkBoxColorAlpha->setChecked(true);
    ui->checkBoxInverseColorStorage->setChecked(false);
    ui->checkBoxFlipUV->setChecked(false);
    ui->comboBoxUnitFactor->setCurrentIndex(int(UVFactor::Auto));
    ui->radioButtonInvertNone->setChecked(true);
    for (CRightClickableDoubleSpinBox *box :
         {ui->doubleSpinBoxTranslationX, ui->doubleSpinBoxTranslationY, ui->doubleSpinBoxTranslationZ,
          ui->doubleSpinBoxRotationX, ui->doubleSpinBoxRotationY, ui->doubleSpinBoxRotationZ})
        box->setValue(0.0);
    for (CRightClickableDoubleSpinBox *box :
         {ui->doubleSpinBoxScalingX, ui->doubleSpinBoxScalingY, ui->doubleSpinBoxScalingZ})
        box->setValue(1.0);
}

void MainWindow::resetVertexWidgets()
{
    // Switches and types first, so the stride fields have their minimums
    // before they take their values.
    ui->radioButtonAbsoluteAddress->setChecked(true);
    ui->checkBoxSameStride->setChecked(false);
    ui->checkBoxSameType->setChecked(false);
    ui->groupBoxBoundingBox->setChecked(false);
    for (const AttributeRowWidgets &row : m_binder->rows())
        if (row.check)
            row.check->setChecked(true);
    ui->groupBoxSkinningInfo->setChecked(true);
    for (const AttributeRowWidgets &row : m_binder->rows())
        if (row.mapping)
            m_binder->writeMapping(row.kind, AttributeRecord());
    ui->checkBoxImplicitWeight->setChecked(false);
    ui->checkBoxIsBlendInfoAddressRelative->setChecked(false);
    ui->groupBoxMappingBoneIndices->setChecked(true);
    ui->checkBoxUseUserDefinedIndices->setChecked(false);
    ui->comboBoxSameType->setCurrentText(QStringLiteral("Float"));
    for (const AttributeRowWidgets &row : m_binder->rows())
        row.type->setCurrentText(QLatin1String(roleInfo(static_cast<AttributeRole>(row.kind)).DefaultType));
    const QString int32Name = indexTypeNames().at(int(IndexType::INT32));
    ui->comboBoxMappingBoneIndexType->setCurrentText(int32Name);
    ui->spinBoxPerVertexBoneCount->setValue(4);
    // The setters above signal just when a value changes, so a panel already at these settings
    // would not have refreshed. This call makes the minimums right in that case too.
    refreshVertexRules();

    ui->spinBoxVertexCount->setValue(0);
    ui->spinBoxRelativeAddress->setValue(0);
    // The shared stride box is disabled by now, so setStride can lower a minimum left from earlier
    // use, for example 24, to 16.
    setStride(ui->spinBoxSameStride, 16);
    ui->spinBoxBoundingBox->setValue(0);
    for (const AttributeRowWidgets &row : m_binder->rows())
        row.address->setValue(0);
    ui->spinBoxMappingBoneIndexAddress->setValue(0);
    ui->spinBoxMappingBoneIndexCount->setValue(0);
    // These strides follow the default types set above; with an older, larger type still selected,
    // its minimum could push a default up.
    for (const AttributeRowWidgets &row : m_binder->rows())
        setStride(row.stride, roleInfo(static_cast<AttributeRole>(row.kind)).DefaultStride);
    ui->lineEditMappingBoneIndices->clear();
}

void MainWindow::resetPolygonWidgets()
{
    // The encoding goes first: while ngon is selected, a refresh started by one of the later
    // setters would put INT32 back over the UINT16 chosen below.
    ui->comboBoxVertexIndexEncoding->setCurrentText(polygonEncodingNames().at(int(PolygonEncoding::Triangle)));
    ui->checkBoxImplicitStorage->setChecked(false);
    ui->groupBoxExcessBytes->setChecked(false);
    ui->comboBoxVertexIndexDataType->setCurrentText(indexTypeNames().at(int(IndexType::UINT16)));
    ui->checkBoxRestartFlag->setChecked(false);
    ui->checkBoxZeroCalibration->setChecked(false);
    ui->checkBoxZeroAccumulation->setChecked(false);
    ui->checkBoxReverseWinding->setChecked(false);
    ui->groupBoxMaterialGroups->setChecked(false);
    ui->comboBoxMaterialGroupInfoType->clear();
    refreshPolygonRules();

    ui->spinBoxVertexIndexCount->setValue(0);
    ui->spinBoxVertexIndexAddress->setValue(0);
    ui->spinBoxExcessBytes1->setValue(0);
    ui->spinBoxExcessBytes2->setValue(0);
    ui->spinBoxExcessBytes3->setValue(0);
}

void MainWindow::discardMaterialGroupsDialog() { m_materialGroupsDialog.reset(); }

void MainWindow::clearMaterialGroups()
{
    discardMaterialGroupsDialog();
    ui->comboBoxMaterialGroupInfoType->clear();
}

// The wanted button is ticked instead of unticking the other, because the checked button of an
// exclusive group ignores setChecked(false).
void MainWindow::setEndianness(bool bigEndian)
{
    if (bigEndian)
        ui->radioButtonEndianBig->setChecked(true);
    else
        ui->radioButtonEndian->setChecked(true);
}

void MainWindow::on_pushButtonPanelResetPolygon_clicked()
{
    resetPolygonWidgets();
    clearMaterialGroups();
    m_prints->setTheoreticalVertexCount(0);
    // The stored sets go only on request. Records and combo entries are cleared together, because
    // an entry stands for the record at the same index.
    if (ui->checkBoxPanelResetParamSet->isChecked()) {
        m_panelSets.polygonSets.clear();
        ui->comboBoxPolygonParamSets->clear();
    }
}

void MainWindow::on_pushButtonPanelResetVertex_clicked()
{
    resetMeshOptions();
    resetVertexWidgets();
    if (ui->checkBoxPanelResetParamSet->isChecked()) {
        m_panelSets.vertexSets.clear();
        ui->comboBoxVertexParamSets->clear();
        m_panelSets.uvRecords.clear();
        m_panelSets.uvFactors.clear();
        m_panelSets.uvLabels.clear();
        ui->comboBoxUVSets->clear();
    }
    // resetVertexWidgets has just ticked every check box of the rows, so the startup states must
    // come after it. The refresh that follows brings the fields in line with them.
    applyStartupAttributeStates();
    refreshVertexRules();
}

void MainWindow::on_pushButtonPanelResetAll_clicked()
{
    // Everything the panel holds goes at once: ask first.
    if (!confirm(tr("Reset All")))
        return;
    // The two resets are called as plain methods, so here too the stored sets go just when
    // checkBoxPanelResetParamSet is ticked.
    on_pushButtonPanelResetPolygon_clicked();
    on_pushButtonPanelResetVertex_clicked();
    m_doc->setDraftComputed(MeshParamSet());
    setEndianness(false);
    ui->plainTextEditDataInterpretation->clear();
    m_workspace->setListing(QStringView());
    ui->plainTextEditDigest->clear();
    ui->checkBoxReferenceFromList->setChecked(false);
}

void MainWindow::on_pushButtonCalculatedVertexCount_clicked()
{
    ui->spinBoxVertexCount->setValue(qMax(m_prints->theoreticalVertexCount(), 0));
}

// ---- UV channel rows -----------------------------------------------------------------

void MainWindow::setTexcoordRow(const AttributeRecord &record)
{
    // The type goes first: its change refreshes the stride minimum, and a stride of 8 would be
    // raised if the old type still asked for more.
    selectType(ui->comboBoxTexcoordType, texcoordTypeNames(), record.DataType);
    setFieldValue64(ui->spinBoxTexcoordAddress, record.Address);
    setStride(ui->spinBoxTexcoordStride, record.Stride);
    m_binder->writeMapping(SpanKind::Texcoords, record);
}

AttributeRecord MainWindow::texcoordRowRecord() const
{
    // A type name that is not in the list falls back to type number 1 below, so no negative number
    // reaches the record.
    const int type = typeIndexOfName(ui->comboBoxTexcoordType->currentText());
    AttributeRecord rec{fieldValue64(ui->spinBoxTexcoordAddress), ui->spinBoxTexcoordStride->value(),
                        type < 0 ? 1 : type};
    applyPanelMapping(m_binder->readMapping(SpanKind::Texcoords), rec);
    return rec;
}

void MainWindow::syncUVChannelLabels()
{
    // One factor and one label per channel record, whatever the loaded set held.
    const size_t channels = m_panelSets.uvRecords.size();
    m_panelSets.uvFactors.resize(channels, UVFactor::Auto);
    // Labels and combo entries are removed and added in pairs, so both must have the same count on
    // entry. With three records and one label, UVChannel_1 and UVChannel_2 are added; with one
    // record and three labels, the last two go.
    while (m_panelSets.uvLabels.size() > int(channels)) {
        m_panelSets.uvLabels.removeLast();
        ui->comboBoxUVSets->removeItem(ui->comboBoxUVSets->count() - 1);
    }
    while (m_panelSets.uvLabels.size() < int(channels)) {
        const QString label = QStringLiteral("UVChannel_%1").arg(m_panelSets.uvLabels.size());
        m_panelSets.uvLabels.append(label);
        ui->comboBoxUVSets->addItem(label);
    }
}

// ---- loading records into the panel ---------------------------------------------------

void MainWindow::loadVertexSetIntoPanel(const VertexParamSet &set)
{
    // The reset comes first so that whatever the set does not fill falls back to its default
    // instead of keeping the value of the set shown before.
    resetVertexWidgets();
    // The flags, not the set, decide which attributes are on. loadMeshIntoPanel fills them before
    // it comes here; a set loaded by itself uses the flags already stored.
    const VertexSetAttributes &flags = m_panelFlags.attributes;

    // Switches and types.
    ui->radioButtonRelativeAddress->setChecked(set.IsRelative);
    ui->radioButtonAbsoluteAddress->setChecked(!set.IsRelative);
    ui->checkBoxSameType->setChecked(set.IsSameType);
    if (set.IsSameType)
        selectType(ui->comboBoxSameType, texcoordTypeNames(), set.DataType);
    ui->checkBoxSameStride->setChecked(set.IsSameStride);
    ui->groupBoxBoundingBox->setChecked(set.BoundingConstraint);
    for (const AttributeRowWidgets &row : m_binder->rows())
        if (row.check)
            row.check->setChecked(flags.*attributeFlagOf(static_cast<AttributeRole>(row.kind)));
    ui->groupBoxSkinningInfo->setChecked(flags.skinning);

    // The rows of the position and the attributes with a check box (a UV
    // row shows the first set's record).
    struct Row {
        const AttributeRecord *record;
        const AttributeRowWidgets *widgets;
    };
    // The records are collected once, because types and values are written in two rounds with a
    // refresh between them. The pointers reach into the set and into the binder's rows, so both
    // must stay in place until the method ends.
    std::vector<Row> rows;
    for (const AttributeRowWidgets &widgets : m_binder->rows()) {
        const AttributeRole role = static_cast<AttributeRole>(widgets.kind);
        if (roleInfo(role).BlendRecord)
            continue;  // the skinning part below
        // A row without a check box counts as on. A row that is off gets a null record, and the
        // rounds below skip it.
        const bool on = !widgets.check || flags.*attributeFlagOf(role);
        rows.push_back({on ? roleRecord(set, role, 0) : nullptr, &widgets});
    }
    for (const Row &row : rows)
        if (row.record && !set.IsSameType)
            selectType(row.widgets->type, *row.widgets->typeNames, row.record->DataType);

    if (flags.skinning) {
        ui->spinBoxPerVertexBoneCount->setValue(set.PerVertexBoneCount);
        ui->checkBoxImplicitWeight->setChecked(set.HasImplicitWeight);
        ui->checkBoxIsBlendInfoAddressRelative->setChecked(set.IsBlendInfoAddressRelative);
        if (!set.HasImplicitWeight && set.BlendWeightRec)
            selectType(ui->comboBoxBlendWeightType, colorTypeNames(), set.BlendWeightRec->DataType);
        if (set.BlendIndexRec)
            selectType(ui->comboBoxBlendIndexType, indexTypeNames(), set.BlendIndexRec->DataType);
        ui->groupBoxMappingBoneIndices->setChecked(set.HasBoneIndexMapping);
        if (set.HasBoneIndexMapping) {
            ui->checkBoxUseUserDefinedIndices->setChecked(set.UseUserDefinedIndices);
            if (!set.UseUserDefinedIndices && set.MappingBoneIndexRec)
                selectType(ui->comboBoxMappingBoneIndexType, indexTypeNames(),
                           int(set.MappingBoneIndexRec->DataType));
        }
    }
    // With the types in place the minimums fit this set, so the strides written below are not
    // clamped by those of the default types.
    refreshVertexRules();

    // Values.
    ui->spinBoxVertexCount->setValue(set.VertexCount);
    if (set.IsRelative)
        setFieldValue64(ui->spinBoxRelativeAddress, set.RelativeAddress);
    if (set.IsSameStride)
        setStride(ui->spinBoxSameStride, set.Stride);
    for (const Row &row : rows) {
        if (!row.record)
            continue;
        setFieldValue64(row.widgets->address, row.record->Address);
        // With a shared stride the rows keep their default strides; the value sits in the shared
        // box alone.
        if (!set.IsSameStride)
            setStride(row.widgets->stride, row.record->Stride);
    }
    // How each row's values meet the polygons (per vertex for a row the set has not).
    for (const AttributeRowWidgets &widgets : m_binder->rows())
        if (widgets.mapping) {
            const AttributeRecord *record = roleRecord(set, static_cast<AttributeRole>(widgets.kind), 0);
            m_binder->writeMapping(widgets.kind, record ? *record : AttributeRecord());
        }
    setFieldValue64(ui->spinBoxBoundingBox, set.BoundingBoxAddress);

    // Cleared even when the set has no texture coordinates, so that syncUVChannelLabels then finds
    // no records and removes the labels too.
    m_panelSets.uvFactors.clear();
    m_panelSets.uvRecords.clear();
    if (flags.texcoords) {
        m_panelSets.uvFactors = set.UVFactors;
        m_panelSets.uvRecords = set.TexcoordRecs;
        // The first channel's factor is shown. A number outside 0 to 7 is clamped, so 9 would
        // select 7, and an empty list selects 0.
        ui->comboBoxUnitFactor->setCurrentIndex(set.UVFactors.empty() ? 0 : qBound(0, int(set.UVFactors.front()), 7));
    }
    syncUVChannelLabels();

    if (flags.skinning) {
        if (!set.HasImplicitWeight && set.BlendWeightRec) {
            setFieldValue64(ui->spinBoxBlendWeightAddress, set.BlendWeightRec->Address);
            setStride(ui->spinBoxBlendWeightStride, set.BlendWeightRec->Stride);
        }
        if (set.BlendIndexRec) {
            setFieldValue64(ui->spinBoxBlendIndexAddress, set.BlendIndexRec->Address);
            setStride(ui->spinBoxBlendIndexStride, set.BlendIndexRec->Stride);
        }
        if (set.HasBoneIndexMapping) {
            if (set.UseUserDefinedIndices) {
                ui->lineEditMappingBoneIndices->setText(joinMappingBoneIndices(set.MappingBoneIndices));
            } else if (set.MappingBoneIndexRec) {
                ui->spinBoxMappingBoneIndexCount->setValue(set.MappingBoneIndexRec->Count);
                setFieldValue64(ui->spinBoxMappingBoneIndexAddress, set.MappingBoneIndexRec->Address);
            }
        }
    }
}

void MainWindow::loadPolygonSetIntoPanel(const PolygonParamSet &set)
{
    resetPolygonWidgets();
    const QStringList &encodings = polygonEncodingNames();
    const int encoding = int(set.Encoding);
    if (encoding >= 0 && encoding < encodings.size())
        ui->comboBoxVertexIndexEncoding->setCurrentText(encodings.at(encoding));
    // An implicit set has no stored indices to describe, so address, type and excess bytes keep
    // the reset values.
    if (set.IsImplicit) {
        ui->checkBoxImplicitStorage->setChecked(true);
    } else {
        ui->groupBoxExcessBytes->setChecked(set.HasExcessBytes);
        selectType(ui->comboBoxVertexIndexDataType, indexTypeNames(), int(set.DataType));
    }
    // The refresh has the last word on the type: an ngon set with UINT16 ends at INT32. It also
    // settles whether the restart flag is open, which is tested below.
    refreshPolygonRules();

    ui->spinBoxVertexIndexCount->setValue(set.PolygonVertexIndexCount);
    if (!set.IsImplicit) {
        setFieldValue64(ui->spinBoxVertexIndexAddress, set.Address);
        if (set.HasExcessBytes) {
            ui->spinBoxExcessBytes1->setValue(set.ExcessBytes[0]);
            ui->spinBoxExcessBytes2->setValue(set.ExcessBytes[1]);
            ui->spinBoxExcessBytes3->setValue(set.ExcessBytes[2]);
        }
        if (ui->checkBoxRestartFlag->isEnabled())
            ui->checkBoxRestartFlag->setChecked(set.HasRestartFlag);
        ui->checkBoxZeroCalibration->setChecked(set.EnableZeroCalibration);
    }
    ui->checkBoxZeroAccumulation->setChecked(set.EnableZeroAccumulation);
    ui->checkBoxReverseWinding->setChecked(set.ReverseWinding);

    if (m_panelFlags.materialGroups)
        loadMaterialGroupsFrom(set);
}

void MainWindow::loadMeshIntoPanel(int meshIndex)
{
    // An empty selection arrives as -1 and returns here without touching the panel.
    if (meshIndex < 0 || meshIndex >= int(m_doc->list().MeshParamSets.size()))
        return;
    // A copy: loading touches nothing in the list, but keeps the record stable
    // while the widgets' signals run.
    const MeshParamSet mesh = m_doc->list().MeshParamSets[size_t(meshIndex)];
    // One list with several sets is enough to keep both: for explicit indices, one vertex set and
    // three polygon sets fill the combo boxes with 1 and 3 entries. One of each leaves both empty,
    // and the single sets go straight into the widgets.
    const bool keepSets = mesh.VertexParamSets.size() > 1 || mesh.PolygonParamSets.size() > 1;
    m_doc->setDraftComputed(mesh);

    setEndianness(m_doc->list().IsBigEndian);

    // polygon part
    m_panelSets.polygonSets.clear();
    ui->comboBoxPolygonParamSets->clear();
    // Set before the polygon set is loaded, since loadPolygonSetIntoPanel reads it to decide on
    // the material groups.
    m_panelFlags.materialGroups = mesh.HasMaterialGroups;
    if (mesh.IsImplicit) {
        resetPolygonWidgets();
        ui->checkBoxImplicitStorage->setChecked(true);
        // An implicit mesh takes its count from VertexCount and its encoding from the storage
        // method, whose name must match an entry of the encoding combo box. Its polygon set list
        // stays empty even when keepSets is true.
        ui->spinBoxVertexIndexCount->setValue(mesh.VertexCount);
        const QStringList &methods = implicitStorageNames();
        const int method = int(mesh.ImplicitStorageMethod);
        if (method >= 0 && method < methods.size())
            ui->comboBoxVertexIndexEncoding->setCurrentText(methods.at(method));
    } else {
        if (keepSets) {
            m_panelSets.polygonSets = mesh.PolygonParamSets;
            fillSetCombo(ui->comboBoxPolygonParamSets, int(mesh.PolygonParamSets.size()));
        }
        if (!mesh.PolygonParamSets.empty())
            loadPolygonSetIntoPanel(mesh.PolygonParamSets.front());
        else
            resetPolygonWidgets();
    }

    // vertex part
    m_panelSets.vertexSets.clear();
    ui->comboBoxVertexParamSets->clear();
    m_panelSets.uvRecords.clear();
    m_panelSets.uvFactors.clear();
    m_panelSets.uvLabels.clear();
    ui->comboBoxUVSets->clear();
    if (keepSets) {
        m_panelSets.vertexSets = mesh.VertexParamSets;
        fillSetCombo(ui->comboBoxVertexParamSets, int(mesh.VertexParamSets.size()));
    }
    // Starts from a fresh value so no flag of the previous mesh survives. A role without a flag of
    // its own yields a null member pointer and is skipped; skinning has a separate field. All must
    // be set before loadVertexSetIntoPanel reads them.
    m_panelFlags.attributes = VertexSetAttributes();
    for (const AttributeRoleInfo &role : attributeRoles())
        if (bool VertexSetAttributes::*flag = attributeFlagOf(role.Role))
            m_panelFlags.attributes.*flag = mesh.*(role.Flag);
    m_panelFlags.attributes.skinning = mesh.HasSkinningInfo;

    resetMeshOptions();
    if (mesh.HasNormal)
        ui->checkBoxInverseTBN->setChecked(mesh.InverseTBNStorage);
    if (mesh.HasTexcoord) {
        ui->checkBoxFlipUV->setChecked(mesh.FlipUV);
        // The labels go in before the vertex set, as syncUVChannelLabels keeps those it finds and
        // fills up the rest: two labels and three records give a third entry named UVChannel_2.
        m_panelSets.uvLabels = mesh.UVSetLabels;
        ui->comboBoxUVSets->addItems(mesh.UVSetLabels);
    }
    if (mesh.HasColor) {
        ui->checkBoxColorAlpha->setChecked(mesh.HasAlphaChannel);
        ui->checkBoxInverseColorStorage->setChecked(mesh.InverseColorStorage);
    }
    switch (mesh.InvertAxis) {
    case InvertAxis::X: ui->radioButtonInvertX->setChecked(true); break;
    case InvertAxis::Y: ui->radioButtonInvertY->setChecked(true); break;
    case InvertAxis::Z: ui->radioButtonInvertZ->setChecked(true); break;
    // Any value without a case counts as no inversion, so one button is checked whatever the mesh
    // holds.
    default: ui->radioButtonInvertNone->setChecked(true); break;
    }
    ui->doubleSpinBoxTranslationX->setValue(mesh.Translation[0]);
    ui->doubleSpinBoxTranslationY->setValue(mesh.Translation[1]);
    ui->doubleSpinBoxTranslationZ->setValue(mesh.Translation[2]);
    ui->doubleSpinBoxRotationX->setValue(mesh.Rotation[0]);
    ui->doubleSpinBoxRotationY->setValue(mesh.Rotation[1]);
    ui->doubleSpinBoxRotationZ->setValue(mesh.Rotation[2]);
    ui->doubleSpinBoxScalingX->setValue(mesh.Scaling[0]);
    ui->doubleSpinBoxScalingY->setValue(mesh.Scaling[1]);
    ui->doubleSpinBoxScalingZ->setValue(mesh.Scaling[2]);

    if (!mesh.VertexParamSets.empty()) {
        loadVertexSetIntoPanel(mesh.VertexParamSets.front());
    } else {
        resetVertexWidgets();
        // The records were cleared above, so this removes the labels just loaded and leaves the UV
        // combo box empty.
        syncUVChannelLabels();
    }
}
