// The list operations: meshes of the parameter list, the panel's vertex and
// polygon sets, its UV channels and the materials. Every combo box holds
// exactly one item per record, in record order; a refused operation changes
// neither.
#include "app/mainwindow.h"
#include "app/panel_binder.h"
#include "workspace/workspace.h"

#include "widgets/prompter.h"
#include "dialogs/input_and_switch_dialog.h"
#include "ui_mainwindow.h"

#include <algorithm>

namespace {

// Index the operation works on: the combo box's current item, when it names a record.
int currentRecord(const QComboBox *combo, size_t records)
{
    const int index = combo->currentIndex();
    if (index < 0 || size_t(index) >= records)
        return -1;
    return index;
}

}  // namespace

// ---- shared steps -----------------------------------------------------------------

bool MainWindow::listNotEmpty(int count, const QString &emptyText)
{
    if (count > 0)
        return true;
    prompter().information(this, tr("Notification"), emptyText);
    return false;
}

bool MainWindow::confirm(const QString &title, const QString &subject)
{
    QString text = tr("This operation cannot be undone. Would you like to proceed?");
    if (!subject.isEmpty())
        text = tr("%1 will be deleted.").arg(subject) + QLatin1Char('\n') + text;
    return prompter().question(this, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

void MainWindow::fillSetCombo(QComboBox *combo, int count)
{
    combo->clear();
    for (int i = 0; i < count; ++i)
        combo->addItem(tr("Parameter Set %1").arg(i));
    if (count > 0)
        combo->setCurrentIndex(0);
}

// The delete rule: after the confirmation, one entry (or all of them) is
// removed at the combo box's current index, record and item together.
// Returns the last index deleted, or -1 when nothing was deleted.
int MainWindow::deleteEntries(QComboBox *combo, size_t count, bool all, const DeleteTexts &texts,
                              const std::function<void(int)> &removeRecord)
{
    if (!listNotEmpty(int(count), texts.empty))
        return -1;
    // A single entry is named in the question: the one the combo shows.
    QString subject;
    if (!all) {
        const int shown = currentRecord(combo, count);
        subject = combo->itemText(shown < 0 ? int(count) - 1 : shown);
        if (!subject.isEmpty())
            subject = QStringLiteral("\u201C%1\u201D").arg(subject);
    }
    if (!confirm(all ? texts.titleAll : texts.title, subject))
        return -1;
    const size_t rounds = all ? count : 1;
    int last = -1;
    for (size_t round = 0; round < rounds && count > 0; ++round, --count) {
        int index = currentRecord(combo, count);
        if (index < 0)
            index = int(count) - 1;
        removeRecord(index);
        combo->removeItem(index);
        last = index;
    }
    ui->plainTextEditDigest->setPlainText(all ? texts.doneAll : texts.done.arg(last));
    return last;
}

// ---- storing checks ----------------------------------------------------------------

bool MainWindow::vertexSetStorable(const VertexParamSet &set, int replacing)
{
    if (!m_doc->list().IsMultiSource && m_doc->list().SharedSource.isEmpty()) {
        prompter().information(this, tr("Error"), tr("Source file is missing!"));
        return false;
    }
    if (m_doc->list().IsMultiSource) {
        auto missing = [&](SourceKind kind) { return m_doc->list().sourceFile(kind).isEmpty(); };
        const bool tangents = ui->checkBoxTangents->isEnabled() && ui->checkBoxTangents->isChecked();
        const bool binormals = ui->checkBoxBinormals->isEnabled() && ui->checkBoxBinormals->isChecked();
        const struct {
            bool needed;
            bool absent;
            const char *name;
        } needs[] = {
            {true, missing(SourceKind::VertexPosition), QT_TR_NOOP("positions")},
            {ui->checkBoxNormals->isChecked(), missing(SourceKind::VertexNormal), QT_TR_NOOP("normals")},
            {ui->checkBoxTexcoords->isChecked(), missing(SourceKind::VertexTexcoord), QT_TR_NOOP("texcoords")},
            {tangents, missing(SourceKind::VertexTangent), QT_TR_NOOP("tangents")},
            {binormals, missing(SourceKind::VertexBinormal), QT_TR_NOOP("binormals")},
            {ui->checkBoxColors->isChecked(), missing(SourceKind::VertexColor), QT_TR_NOOP("colors")},
            {ui->groupBoxSkinningInfo->isChecked(),
             missing(SourceKind::VertexBlendWeight) || missing(SourceKind::VertexBlendIndex),
             QT_TR_NOOP("skinning info")},
        };
        for (const auto &need : needs) {
            if (need.needed && need.absent) {
                prompter().information(this, tr("Error"),
                                       tr("Source file for %1 is NOT specified!").arg(tr(need.name)));
                return false;
            }
        }
    }

    const VertexSetAttributes has = attributesOf(set);
    const bool others = m_panelSets.vertexSets.size() > (replacing >= 0 ? 1u : 0u);
    if (others) {
        const VertexSetAttributes &fixed = m_panelFlags.attributes;
        const struct {
            bool fixed;
            bool has;
            const char *name;
        } attributes[] = {
            {fixed.normals, has.normals, QT_TR_NOOP("normals")},
            {fixed.texcoords, has.texcoords, QT_TR_NOOP("texcoords")},
            {fixed.tangents, has.tangents, QT_TR_NOOP("tangents")},
            {fixed.binormals, has.binormals, QT_TR_NOOP("binormals")},
            {fixed.colors, has.colors, QT_TR_NOOP("colors")},
            {fixed.skinning, has.skinning, QT_TR_NOOP("skinning info")},
        };
        for (const auto &a : attributes) {
            if (a.fixed && !a.has) {
                prompter().information(this, tr("Error"),
                                       tr("Vertex %1 are required for existing parameter sets!").arg(tr(a.name)));
                return false;
            }
            if (!a.fixed && a.has) {
                prompter().information(
                    this, tr("Error"), tr("Vertex %1 are NOT allowed for existing parameter sets!").arg(tr(a.name)));
                return false;
            }
        }
    } else {
        m_panelFlags.attributes = has;
    }
    return true;
}

bool MainWindow::polygonSetStorable(int replacing, std::optional<PolygonParamSet> &set)
{
    if (!m_doc->list().IsMultiSource && m_doc->list().SharedSource.isEmpty()) {
        prompter().information(this, tr("Error"), tr("Source file is missing!"));
        return false;
    }
    set = composePolygonSetFromPanel();
    if (!set)
        return false;
    if (m_doc->list().IsMultiSource && m_doc->list().sourceFile(SourceKind::PolygonVertexIndex).isEmpty()) {
        const bool needsNoFile =
            set->IsImplicit && set->MaterialGroupInfoType != MaterialGroupInfoType::ByPolygonMaterialIndex;
        if (!needsNoFile) {
            prompter().information(this, tr("Error"),
                                   tr("Source file for %1 is NOT specified!").arg(tr("polygon vertex indices")));
            return false;
        }
    }

    const bool carries =
        ui->comboBoxMaterialGroupInfoType->isEnabled() && ui->comboBoxMaterialGroupInfoType->count() > 0;
    const bool others = m_panelSets.polygonSets.size() > (replacing >= 0 ? 1u : 0u);
    if (others) {
        if (m_panelFlags.materialGroups && !carries) {
            prompter().information(this, tr("Error"), tr("Material groups are required for existing parameter sets!"));
            return false;
        }
        if (!m_panelFlags.materialGroups && carries) {
            prompter().information(this, tr("Error"),
                                   tr("Material groups are NOT allowed for existing parameter sets!"));
            return false;
        }
    } else {
        m_panelFlags.materialGroups = carries;
    }
    return true;
}

// ---- meshes -----------------------------------------------------------------------

void MainWindow::refineMeshCounts(int meshIndex)
{
    // Only strips, N-gon streams and restarts decode to other counts than the
    // estimate. A failure here is silent: the mesh stays stored as it is.
    const MeshParamSet &mesh = m_doc->list().MeshParamSets[size_t(meshIndex)];
    if (mesh.IsImplicit)
        return;
    const bool estimateExact = std::all_of(mesh.PolygonParamSets.begin(), mesh.PolygonParamSets.end(),
                                           [](const PolygonParamSet &set) {
                                               return set.IsImplicit || set.Encoding == PolygonEncoding::Triangle;
                                           });
    if (estimateExact)
        return;
    m_engine.reset();
    m_engine.materialUVLabels().assign(m_doc->list().Materials.size(), MaterialUVLabel{});
    // The mesh check writes the derived counts its decode finds into the list.
    m_doc->editList([&](ParameterList &list) {
        if (m_engine.measureSources(list) != 0)
            return;
        m_engine.checkMesh(list, meshIndex, true, false, false);
    });
}

void MainWindow::storeMesh(MeshParamSet mesh, int replacing)
{
    m_binder->sync();
    if (replacing < 0) {
        const int index = int(m_doc->list().MeshParamSets.size());
        mesh.MeshName = QStringLiteral("Mesh_%1").arg(index);
        m_doc->storeMesh(std::move(mesh), -1);
        refineMeshCounts(index);
        ui->comboBoxParamList->addItem(m_doc->list().MeshParamSets.back().MeshName);
        ui->comboBoxParamList->setCurrentIndex(index);
        ui->plainTextEditDigest->setPlainText(tr("Added mesh parameter set %1.").arg(index));
    } else {
        m_doc->storeMesh(std::move(mesh), replacing);
        refineMeshCounts(replacing);
        ui->comboBoxParamList->setItemText(replacing, m_doc->list().MeshParamSets[size_t(replacing)].MeshName);
        ui->plainTextEditDigest->setPlainText(tr("Updated mesh parameter set %1.").arg(replacing));
    }
    setListSaved(false);
}

void MainWindow::on_pushButtonParamAdd_clicked()
{
    if (!m_doc->list().IsMultiSource && m_doc->list().SharedSource.isEmpty()) {
        prompter().information(this, tr("Error"), tr("Source file is missing!"));
        return;
    }
    std::optional<MeshParamSet> mesh = composeMeshFromPanel();
    if (!mesh)
        return;
    storeMesh(std::move(*mesh), -1);
}

void MainWindow::on_pushButtonParamLoad_clicked()
{
    if (!listNotEmpty(int(m_doc->list().MeshParamSets.size()), tr("No mesh parameter in list!")))
        return;
    const int index = std::max(currentRecord(ui->comboBoxParamList, m_doc->list().MeshParamSets.size()), 0);
    // Another mesh: the preview frames it.
    m_workspace->frameNextResult();
    loadMeshIntoPanel(index);
    ui->plainTextEditDigest->setPlainText(tr("Loaded mesh parameter set %1.").arg(index));
}

void MainWindow::on_pushButtonParamEdit_clicked()
{
    if (!listNotEmpty(int(m_doc->list().MeshParamSets.size()), tr("No mesh parameter in list!")))
        return;
    const int index = std::max(currentRecord(ui->comboBoxParamList, m_doc->list().MeshParamSets.size()), 0);
    CInputAndSwitchDialog dialog(this, tr("Update Mesh Parameter Set"), tr("Mesh name:"), m_doc->list().meshName(index));
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString name;
    bool fromPanel = false;
    dialog.inputResult(name, fromPanel);
    if (!fromPanel) {
        m_doc->renameMesh(index, name);
        ui->comboBoxParamList->setItemText(index, name);
        return;
    }
    std::optional<MeshParamSet> mesh = composeMeshFromPanel();
    if (!mesh)
        return;
    mesh->MeshName = name;
    storeMesh(std::move(*mesh), index);
}

void MainWindow::on_pushButtonParamDelete_clicked() { deleteMeshes(false); }
void MainWindow::on_pushButtonParamDelete_rightClicked() { deleteMeshes(true); }

void MainWindow::deleteMeshes(bool all)
{
    const DeleteTexts texts{tr("No mesh parameter in list!"), tr("Delete Mesh"), tr("Delete All Meshes"),
                            tr("Deleted mesh parameter set %1."), tr("Deleted all mesh parameter sets.")};
    const int last = deleteEntries(ui->comboBoxParamList, m_doc->list().MeshParamSets.size(), all, texts, [this](int i) {
        m_doc->removeMeshes(i);
    });
    if (last >= 0)
        setListSaved(m_doc->list().MeshParamSets.empty());
}

// ---- vertex parameter sets --------------------------------------------------------------

void MainWindow::on_pushButtonVertexParamSetAdd_clicked()
{
    const VertexParamSet set = composeVertexSetFromPanel();
    if (!vertexSetStorable(set, -1))
        return;
    const int index = int(m_panelSets.vertexSets.size());
    m_panelSets.vertexSets.push_back(set);
    ui->comboBoxVertexParamSets->addItem(tr("Parameter Set %1").arg(index));
    ui->comboBoxVertexParamSets->setCurrentIndex(index);
    ui->plainTextEditDigest->setPlainText(tr("Added vertex parameter set %1.").arg(index));
}

void MainWindow::on_pushButtonVertexParamSetLoad_clicked()
{
    if (!listNotEmpty(int(m_panelSets.vertexSets.size()), tr("No vertex parameter set in list!")))
        return;
    const int index = std::max(currentRecord(ui->comboBoxVertexParamSets, m_panelSets.vertexSets.size()), 0);
    const VertexParamSet set = m_panelSets.vertexSets[size_t(index)];
    loadVertexSetIntoPanel(set);
    ui->plainTextEditDigest->setPlainText(tr("Loaded vertex parameter set %1.").arg(index));
}

void MainWindow::on_pushButtonVertexParamSetUpdate_clicked()
{
    if (!listNotEmpty(int(m_panelSets.vertexSets.size()), tr("No vertex parameter set in list!")))
        return;
    if (!confirm(tr("Update Vertex Parameter Set")))
        return;
    const int index = std::max(currentRecord(ui->comboBoxVertexParamSets, m_panelSets.vertexSets.size()), 0);
    const VertexParamSet set = composeVertexSetFromPanel();
    if (!vertexSetStorable(set, index))
        return;
    m_panelSets.vertexSets[size_t(index)] = set;
    ui->plainTextEditDigest->setPlainText(tr("Updated vertex parameter set %1.").arg(index));
}

void MainWindow::on_pushButtonVertexParamSetDelete_clicked() { deleteVertexSets(false); }
void MainWindow::on_pushButtonVertexParamSetDelete_rightClicked() { deleteVertexSets(true); }

void MainWindow::deleteVertexSets(bool all)
{
    const DeleteTexts texts{tr("No vertex parameter set in list!"), tr("Delete Vertex Parameter Set"),
                            tr("Delete All Vertex Parameter Sets"), tr("Deleted vertex parameter set %1."),
                            tr("Deleted all vertex parameter sets.")};
    deleteEntries(ui->comboBoxVertexParamSets, m_panelSets.vertexSets.size(), all, texts, [this](int i) {
        m_panelSets.vertexSets.erase(m_panelSets.vertexSets.begin() + i);
    });
}

// ---- polygon parameter sets ---------------------------------------------------------------

void MainWindow::on_pushButtonPolygonParamSetAdd_clicked()
{
    std::optional<PolygonParamSet> set;
    if (!polygonSetStorable(-1, set))
        return;
    const int index = int(m_panelSets.polygonSets.size());
    m_panelSets.polygonSets.push_back(std::move(*set));
    ui->comboBoxPolygonParamSets->addItem(tr("Parameter Set %1").arg(index));
    ui->comboBoxPolygonParamSets->setCurrentIndex(index);
    ui->plainTextEditDigest->setPlainText(tr("Added polygon parameter set %1.").arg(index));
}

void MainWindow::on_pushButtonPolygonParamSetLoad_clicked()
{
    if (!listNotEmpty(int(m_panelSets.polygonSets.size()), tr("No polygon parameter set in list!")))
        return;
    const int index = std::max(currentRecord(ui->comboBoxPolygonParamSets, m_panelSets.polygonSets.size()), 0);
    const PolygonParamSet set = m_panelSets.polygonSets[size_t(index)];
    loadPolygonSetIntoPanel(set);
    ui->plainTextEditDigest->setPlainText(tr("Loaded polygon parameter set %1.").arg(index));
}

void MainWindow::on_pushButtonPolygonParamSetUpdate_clicked()
{
    if (!listNotEmpty(int(m_panelSets.polygonSets.size()), tr("No polygon parameter set in list!")))
        return;
    if (!confirm(tr("Update Polygon Parameter Set")))
        return;
    const int index = std::max(currentRecord(ui->comboBoxPolygonParamSets, m_panelSets.polygonSets.size()), 0);
    std::optional<PolygonParamSet> set;
    if (!polygonSetStorable(index, set))
        return;
    m_panelSets.polygonSets[size_t(index)] = std::move(*set);
    ui->plainTextEditDigest->setPlainText(tr("Updated polygon parameter set %1.").arg(index));
}

void MainWindow::on_pushButtonPolygonParamSetDelete_clicked() { deletePolygonSets(false); }
void MainWindow::on_pushButtonPolygonParamSetDelete_rightClicked() { deletePolygonSets(true); }

void MainWindow::deletePolygonSets(bool all)
{
    const DeleteTexts texts{tr("No polygon parameter set in list!"), tr("Delete Polygon Parameter Set"),
                            tr("Delete All Polygon Parameter Sets"), tr("Deleted polygon parameter set %1."),
                            tr("Deleted all polygon parameter sets.")};
    deleteEntries(ui->comboBoxPolygonParamSets, m_panelSets.polygonSets.size(), all, texts, [this](int i) {
        m_panelSets.polygonSets.erase(m_panelSets.polygonSets.begin() + i);
    });
}

// ---- UV channels ----------------------------------------------------------------------------

bool MainWindow::texcoordsEnabled()
{
    if (ui->checkBoxTexcoords->isChecked())
        return true;
    prompter().information(this, tr("Error"), tr("Texcoord attribute is disabled!"));
    return false;
}

void MainWindow::on_pushButtonUVSetAdd_clicked()
{
    if (!texcoordsEnabled())
        return;
    const bool sourceMissing = m_doc->list().IsMultiSource ? m_doc->list().sourceFile(SourceKind::VertexTexcoord).isEmpty()
                                                    : m_doc->list().SharedSource.isEmpty();
    if (sourceMissing) {
        prompter().information(this, tr("Error"), tr("Texcoord source is missing!"));
        return;
    }
    const int index = int(m_panelSets.uvRecords.size());
    const QString fallback = QStringLiteral("UVChannel_%1").arg(index);
    std::optional<QString> label = askText(tr("UV Set"), tr("Set channel label:"), fallback);
    if (!label)
        return;
    if (label->isEmpty())
        label = fallback;
    m_panelSets.uvRecords.push_back(texcoordRowRecord());
    m_panelSets.uvFactors.push_back(static_cast<UVFactor>(std::max(ui->comboBoxUnitFactor->currentIndex(), 0)));
    m_panelSets.uvLabels.append(*label);
    ui->comboBoxUVSets->addItem(*label);
    ui->comboBoxUVSets->setCurrentIndex(index);
    ui->plainTextEditDigest->setPlainText(tr("Added UV channel %1.").arg(index));
}

void MainWindow::on_pushButtonUVSetLoad_clicked()
{
    if (!listNotEmpty(int(m_panelSets.uvRecords.size()), tr("No UV channel in list!")))
        return;
    if (!texcoordsEnabled())
        return;
    const int index = std::max(currentRecord(ui->comboBoxUVSets, m_panelSets.uvRecords.size()), 0);
    setTexcoordRow(m_panelSets.uvRecords[size_t(index)]);
    const int factor = int(m_panelSets.uvFactors[size_t(index)]);
    ui->comboBoxUnitFactor->setCurrentIndex(factor >= 0 && factor < ui->comboBoxUnitFactor->count() ? factor : 0);
    ui->plainTextEditDigest->setPlainText(tr("Loaded UV channel %1.").arg(index));
}

void MainWindow::on_pushButtonUVSetEdit_clicked()
{
    if (!listNotEmpty(int(m_panelSets.uvRecords.size()), tr("No UV channel in list!")))
        return;
    if (!texcoordsEnabled())
        return;
    const int index = std::max(currentRecord(ui->comboBoxUVSets, m_panelSets.uvRecords.size()), 0);
    CInputAndSwitchDialog dialog(this, tr("Update UV Set"), tr("Channel label:"), m_panelSets.uvLabels.at(index));
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString label;
    bool fromPanel = false;
    dialog.inputResult(label, fromPanel);
    m_panelSets.uvLabels[index] = label;
    ui->comboBoxUVSets->setItemText(index, label);
    if (!fromPanel)
        return;
    m_panelSets.uvRecords[size_t(index)] = texcoordRowRecord();
    m_panelSets.uvFactors[size_t(index)] = static_cast<UVFactor>(std::max(ui->comboBoxUnitFactor->currentIndex(), 0));
    ui->plainTextEditDigest->setPlainText(tr("Updated UV channel %1.").arg(index));
}

void MainWindow::on_pushButtonUVSetDelete_clicked() { deleteUVChannels(false); }
void MainWindow::on_pushButtonUVSetDelete_rightClicked() { deleteUVChannels(true); }

void MainWindow::deleteUVChannels(bool all)
{
    const DeleteTexts texts{tr("No UV channel in list!"), tr("Delete UV Parameter Set"),
                            tr("Delete All UV Parameter Sets"), tr("Deleted UV parameter set %1."),
                            tr("Deleted all UV parameter sets.")};
    deleteEntries(ui->comboBoxUVSets, m_panelSets.uvRecords.size(), all, texts, [this](int i) {
        m_panelSets.uvRecords.erase(m_panelSets.uvRecords.begin() + i);
        m_panelSets.uvFactors.erase(m_panelSets.uvFactors.begin() + i);
        m_panelSets.uvLabels.removeAt(i);
    });
}

// ---- materials ------------------------------------------------------------------------------

void MainWindow::on_pushButtonMaterialDelete_clicked() { deleteMaterials(false); }
void MainWindow::on_pushButtonMaterialDelete_rightClicked() { deleteMaterials(true); }

void MainWindow::deleteMaterials(bool all)
{
    const DeleteTexts texts{tr("No material in list!"), tr("Delete Material"), tr("Delete All Materials"),
                            tr("Deleted material %1."), tr("Deleted all materials.")};
    const int last = deleteEntries(ui->comboBoxMaterialList, m_doc->list().Materials.size(), all, texts, [this](int i) {
        m_doc->editList([i](ParameterList &list) { list.Materials.erase(list.Materials.begin() + i); });
    });
    syncMaterialNames();
    if (last >= 0)
        setListSaved(m_doc->list().MeshParamSets.empty());
}
