// The list buttons: the operations are ListActions (list_actions.*); the
// window's slots forward to it. The window shows the lists: each combo box
// holds exactly one item per record, in record order, and follows the
// document (the list's meshes and materials, the draft's set lists).
#include "app/mainwindow.h"
#include "app/list_actions.h"
#include "app/panel_binder.h"
#include "workspace/workspace.h"

#include "dialogs/dlg_material.h"
#include "dialogs/input_and_switch_dialog.h"
#include "ui_mainwindow.h"

#include <algorithm>

namespace {

// Makes `combo` hold `names`, keeping the entry it shows where it can: a
// renamed entry stays shown, a removed one gives its place to the next (or
// the new last one).
void followNames(QComboBox *combo, const QStringList &names)
{
    QStringList shown;
    shown.reserve(combo->count());
    for (int i = 0; i < combo->count(); ++i)
        shown << combo->itemText(i);
    // A list that already matches is left alone, so a document change elsewhere raises no signal
    // here.
    if (shown == names)
        return;
    // Equal lengths are taken as renames by position: each text is replaced where it stands and
    // the current index does not move, so a reordered list keeps the index, not the name.
    if (shown.size() == names.size()) {
        for (int i = 0; i < names.size(); ++i)
            combo->setItemText(i, names.at(i));
        return;
    }
    // The index is saved before entries go, because removing the shown entry makes the combo box
    // pick another one. With A, B, C showing B and the new names A, C, the common start is A, so C
    // and B are removed and C is added again; index 1 then shows C, the entry after the removed
    // one.
    const int current = combo->currentIndex();
    const int kept = std::min(shown.size(), names.size());
    // Entries are added or removed at the end, or one goes at the shown
    // place: only what differs is touched, so the combo box signals little.
    int same = 0;
    while (same < kept && shown.at(same) == names.at(same))
        ++same;
    while (combo->count() > same)
        combo->removeItem(combo->count() - 1);
    combo->addItems(names.mid(same));
    // An empty list leaves the combo box with no entry and index -1, and there is nothing to
    // select.
    if (names.isEmpty())
        return;
    // An index past the new end drops to the last entry: index 2 with two names left becomes 1. A
    // combo box that showed nothing starts at the first entry.
    combo->setCurrentIndex(current < 0 ? 0 : std::min(current, int(names.size()) - 1));
}

}  // namespace

QComboBox *MainWindow::listCombo(ListKind kind) const
{
    switch (kind) {
    case ListKind::Meshes: return ui->comboBoxParamList;
    case ListKind::VertexSets: return ui->comboBoxVertexParamSets;
    case ListKind::PolygonSets: return ui->comboBoxPolygonParamSets;
    case ListKind::UVChannels: return ui->comboBoxUVSets;
    case ListKind::Materials: return ui->comboBoxMaterialList;
    }
    // Reached for a value outside the cases above; the mesh combo box stands in, so callers can
    // use the pointer without a null check.
    return ui->comboBoxParamList;
}

// Fills a ListView with callbacks and hands it to ListActions, which reaches the window through
// them. m_doc is dereferenced and m_engine passed on here, so both must be set first, while
// m_binder and m_workspace are read when a callback runs. The button slots below use m_lists, so
// this must run before the first click.
void MainWindow::makeListActions()
{
    ListView view;
    view.window = this;
    view.syncDraft = [this] { m_binder->sync(); };
    view.current = [this](ListKind kind) { return listCombo(kind)->currentIndex(); };
    view.select = [this](ListKind kind, int index) {
        QComboBox *combo = listCombo(kind);
        // An index past the end is ignored and the selection stays; -1 passes the test and leaves
        // no entry selected.
        if (index < combo->count())
            combo->setCurrentIndex(index);
    };
    view.loadMesh = [this](int mesh) {
        // Another mesh: the preview frames it.
        m_workspace->frameNextResult();
        loadMeshIntoPanel(mesh);
    };
    view.loadVertexSet = [this](const VertexParamSet &set) { loadVertexSetIntoPanel(set); };
    view.loadPolygonSet = [this](const PolygonParamSet &set) { loadPolygonSetIntoPanel(set); };
    view.loadUVChannel = [this](const AttributeRecord &record, UVFactor factor) {
        setTexcoordRow(record);
        // A factor number with no matching entry selects entry 0, so the combo box is not left
        // blank.
        const int index = int(factor);
        ui->comboBoxUnitFactor->setCurrentIndex(index >= 0 && index < ui->comboBoxUnitFactor->count() ? index : 0);
    };
    view.askText = [this](const QString &title, const QString &label, const QString &text) {
        return askText(title, label, text);
    };
    view.askUpdate = [this](const QString &title, const QString &label,
                            const QString &text) -> std::optional<std::pair<QString, bool>> {
        CInputAndSwitchDialog dialog(this, title, label, text);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        std::pair<QString, bool> answer;
        dialog.inputResult(answer.first, answer.second);
        return answer;
    };
    // A null material means a new one: the dialog opens without a record and its own result is
    // returned.
    view.editMaterial = [this](const MaterialInfo *material) -> std::optional<MaterialInfo> {
        DlgMaterial dialog(this);
        if (material)
            dialog.setMaterial(*material);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        if (!material)
            return dialog.material();
        // The result starts as a copy of the given material, so what applyTo does not write keeps
        // its old value, and the original stays unchanged.
        MaterialInfo edited = *material;
        dialog.applyTo(edited);
        return edited;
    };
    view.showDigest = [this](const QString &text) { ui->plainTextEditDigest->setPlainText(text); };
    m_lists = new ListActions(*m_doc, m_engine, std::move(view), this);

    connect(m_doc, &LayoutDocument::listChanged, this, &MainWindow::showListNames);
    connect(m_doc, &LayoutDocument::draftChanged, this, [this](DraftParts parts) {
        if (parts & DraftPart::SetLists)
            showSetNames();
    });
}

void MainWindow::showListNames()
{
    QStringList meshes;
    for (const MeshParamSet &mesh : m_doc->list().MeshParamSets)
        meshes << mesh.MeshName;
    followNames(ui->comboBoxParamList, meshes);
    QStringList materials;
    for (const MaterialInfo &material : m_doc->list().Materials)
        materials << material.MaterialName;
    // The comparison is with m_materialNames, not with the combo box, because syncMaterialNames
    // has to run too when the names change and is skipped when they do not.
    if (materials != m_materialNames) {
        followNames(ui->comboBoxMaterialList, materials);
        syncMaterialNames();
    }
}

void MainWindow::showSetNames()
{
    const PanelSets &sets = m_doc->draft().sets;
    // setListNames gets the number of records as well as the stored names, since the combo box
    // needs one entry per record. The UV labels are taken as they are.
    followNames(ui->comboBoxVertexParamSets, setListNames(sets.vertexSetNames, int(sets.vertexSets.size())));
    followNames(ui->comboBoxPolygonParamSets, setListNames(sets.polygonSetNames, int(sets.polygonSets.size())));
    followNames(ui->comboBoxUVSets, m_doc->draft().sets.uvLabels);
}

void MainWindow::on_pushButtonParamAdd_clicked() { m_lists->addMesh(); }
void MainWindow::on_pushButtonParamLoad_clicked() { m_lists->loadMesh(); }
void MainWindow::on_pushButtonParamEdit_clicked() { m_lists->updateMesh(); }
// The left click passes false and the right click true to the same method; the other delete
// buttons below follow this pattern.
void MainWindow::on_pushButtonParamDelete_clicked() { m_lists->deleteMeshes(false); }
void MainWindow::on_pushButtonParamDelete_rightClicked() { m_lists->deleteMeshes(true); }

void MainWindow::on_pushButtonVertexParamSetAdd_clicked() { m_lists->addVertexSet(); }
void MainWindow::on_pushButtonVertexParamSetLoad_clicked() { m_lists->loadVertexSet(); }
void MainWindow::on_pushButtonVertexParamSetUpdate_clicked() { m_lists->updateVertexSet(); }
void MainWindow::on_pushButtonVertexParamSetDelete_clicked() { m_lists->deleteVertexSets(false); }
void MainWindow::on_pushButtonVertexParamSetDelete_rightClicked() { m_lists->deleteVertexSets(true); }

void MainWindow::on_pushButtonPolygonParamSetAdd_clicked() { m_lists->addPolygonSet(); }
void MainWindow::on_pushButtonPolygonParamSetLoad_clicked() { m_lists->loadPolygonSet(); }
void MainWindow::on_pushButtonPolygonParamSetUpdate_clicked() { m_lists->updatePolygonSet(); }
void MainWindow::on_pushButtonPolygonParamSetDelete_clicked() { m_lists->deletePolygonSets(false); }
void MainWindow::on_pushButtonPolygonParamSetDelete_rightClicked() { m_lists->deletePolygonSets(true); }

void MainWindow::on_pushButtonUVSetAdd_clicked() { m_lists->addUVChannel(); }
void MainWindow::on_pushButtonUVSetLoad_clicked() { m_lists->loadUVChannel(); }
void MainWindow::on_pushButtonUVSetEdit_clicked() { m_lists->updateUVChannel(); }
void MainWindow::on_pushButtonUVSetDelete_clicked() { m_lists->deleteUVChannels(false); }
void MainWindow::on_pushButtonUVSetDelete_rightClicked() { m_lists->deleteUVChannels(true); }

void MainWindow::on_pushButtonMaterialAdd_clicked() { m_lists->addMaterial(); }
void MainWindow::on_pushButtonMaterialEdit_clicked() { m_lists->updateMaterial(); }
void MainWindow::on_pushButtonMaterialDelete_clicked() { m_lists->deleteMaterials(false); }
void MainWindow::on_pushButtonMaterialDelete_rightClicked() { m_lists->deleteMaterials(true); }
