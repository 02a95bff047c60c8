// The main window: the parameter panel, the lists of meshes, parameter sets,
// UV channels and materials, the parameter list file actions and the shell
// actions (shared source, preferences, about, exit).
//
// The window composes parameter lists from its widgets (panel_compose.h) and
// hands them to the engine; it never decodes bytes itself. Every message box
// and file dialog goes through prompter().
//
// Source files:
//   mainwindow.cpp        construction, preferences, shell actions, closing
//   mainwindow_panel.cpp  enabling rules, stride minimums, reading the panel,
//                         loading records into it, resets
//   mainwindow_lists.cpp  the list buttons, which forward to ListActions, and
//                         the combo boxes following the document
//   mainwindow_files.cpp  opening and saving parameter list files
//   mainwindow_actions.cpp export, previews, skeleton tools, multi sources;
//                         the print slots, which forward to PrintActions
//   mainwindow_dialogs.cpp the material groups and bone nodes dialogs run
//                         from the panel
#pragma once

#include "app/computed_fields.h"
#include "app/file_types.h"
#include "document/layout_document.h"
#include "document/panel_compose.h"
#include "app/viewer_launcher.h"
#include "extract/checked_list.h"
#include "extract/mesh_extractor.h"
#include "extract/scene_export.h"
#include "inspect/data_print.h"
#include "model/parameter_list.h"
#include "model/preferences.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class MainWindow;
}

class CWorkspace;
class ComputedFieldEditor;
class DlgAbout;
class PanelBinder;
class PrintActions;
class ExportActions;
class PreviewActions;
class SkeletonActions;
class FileActions;
class ListActions;
enum class ListKind;
class DlgBoneNodes;
class DlgDataReorganizer;
class DlgMaterialGroups;
class QComboBox;
class QDockWidget;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // `applicationFolder` is where QRN.cfg is looked for (with or without a
    // final "/"); empty means the executable's folder.
    explicit MainWindow(const QString &applicationFolder = QString(), QWidget *parent = nullptr);
    ~MainWindow() override;

    // ---- shell ----------------------------------------------------------------
    // Shared-source mode with `path` as the one source file.
    void setSharedSource(const QString &path);
    // Multi-source mode with one file per kind (indexed by SourceKind; an
    // empty name: that kind has no file); the shared source is emptied.
    void setMultiSources(const std::array<QString, kSourceCount> &files);
    // A start argument: a name ending in ".plc" opens that parameter list,
    // any other name becomes the shared source.
    void takeStartArgument(const QString &argument);
    // Reads a parameter list file into a new list and takes it only when the
    // read succeeds; a failure is reported and changes nothing. True on success.
    bool openParameterList(const QString &path);
    // Save: writes to the current file when there is one, otherwise asks as
    // Save As does. True when the list was written.
    bool saveParameterList();
    // Save As: asks for a name (".plc" added to a name without an
    // extension) and makes it the current file. True when the list was written.
    bool saveParameterListAs();
    // The file the list was last opened from or saved to; empty for none.
    const QString &currentFile() const { return m_doc->fileName(); }
    // The folder the list's texture names are relative to: that of the
    // current file; without one, the folder the Open dialog last chose.
    QString listFolder() const;
    // The recently opened or saved parameter lists, the latest first.
    const QStringList &recentParameterLists() const;

    // ---- state ----------------------------------------------------------------
    const ParameterList &parameterList() const { return m_doc->list(); }
    const Preferences &preferences() const { return m_preferences; }
    bool isListSaved() const { return !m_doc->isModified(); }
    // The window's document (the list, the draft, the view state) and the
    // workspace docks that observe it.
    LayoutDocument &document() const { return *m_doc; }
    CWorkspace &workspace() const { return *m_workspace; }
    ComputedFieldEditor &computedFields() const { return *m_computedFields; }
    const QString &applicationFolder() const { return m_appFolder; }
    CMeshExtractor &engine() { return m_engine; }
    const PanelSets &panelSets() const { return m_doc->draft().sets; }

    // The panel as values, and the compositions built from it. A failed
    // polygon part ("Invalid Material Group Parameters!") is reported here.
    PanelWidgetState panelState() const;
    VertexParamSet composeVertexSetFromPanel(const ComposeOptions &options = {}) const;
    std::optional<PolygonParamSet> composePolygonSetFromPanel(const ComposeOptions &options = {});
    std::optional<MeshParamSet> composeMeshFromPanel(const ComposeOptions &options = {});
    OneMeshList composeOneMeshListFromPanel(const ComposeOptions &options = {});

    // Loading records into the panel.
    void loadMeshIntoPanel(int mesh);
    void loadVertexSetIntoPanel(const VertexParamSet &set);
    void loadPolygonSetIntoPanel(const PolygonParamSet &set);

    // The data prints and the polygon index dump (print_actions.h); the
    // print slots forward to it.
    PrintActions &prints() const { return *m_prints; }
    // Export and Export from List (export_actions.h).
    ExportActions &exports() const { return *m_exports; }
    // Open, Multi Sources, the list files and the recent lists (file_actions.h).
    FileActions &files() const { return *m_files; }
    // Preview, Preview All in List, Preview Skeleton (preview_actions.h).
    PreviewActions &previews() const { return *m_previews; }
    // Add, Load, Update and Delete of meshes, sets, UV channels and
    // materials (list_actions.h).
    ListActions &lists() const { return *m_lists; }
    // Highest decoded polygon vertex index + 1 of the last polygon print;
    // "Calculated" copies it into the vertex count.
    int theoreticalVertexCount() const;
    void setTheoreticalVertexCount(int count);

    // ---- actions (mainwindow_actions.cpp) ---------------------------------------
    // Starts the viewer programs of the previews; tests install a starter.
    ViewerLauncher &viewerLauncher() { return m_viewerLauncher; }
    // The file every preview writes.
    QString previewFile() const;

    // ---- bone nodes dialog (mainwindow_dialogs.cpp) ----------------------------
    // The dialog exists and holds the list's skeleton.
    bool boneDialogHoldsSkeleton() const;
    // Creates the dialog when missing and unlinks the skeleton from it, which
    // empties comboBoxSkeleton; with deleteBones the list's bones are deleted.
    void resetBoneDialog(bool deleteBones);
    // Creates the dialog when missing and (re)links the list's BoneNodeList
    // and comboBoxSkeleton, filling both; a list without bones stays unlinked.
    void showBonesInDialog();

    // The arrangement of the docks and the window's place, as saved at quit
    // ("windowState" / "windowGeometry" in quarrion.ini) and restored at start.
    void saveLayout() const;
    void restoreLayout();
    // Every dock back to where it starts, the window back to its first size.
    void resetLayout();

    // The entry points of the actions the action groups own, under their
    // usual names; they only forward to the group (the groups connect their
    // actions themselves).
    void on_actionOpen_triggered();
    void on_actionMultiSources_triggered();
    void on_actionOpenParameterList_triggered();
    void on_actionSaveParameterList_triggered();
    void on_actionSaveParameterListAs_triggered();
    void on_actionExport_triggered();
    void on_actionExportFromList_triggered();
    void on_actionPreviewAll_triggered();
    void on_actionPreviewSkeleton_triggered();
    void on_actionAutoBoneGeneration_triggered();
    void on_actionPreview_triggered();
    void on_actionDumpPolygonVertexIndices_triggered();
    void on_actionPrintPositions_triggered();
    void on_actionPrintNormals_triggered();
    void on_actionPrintTantgents_triggered();
    void on_actionPrintBinormals_triggered();
    void on_actionPrintTexcoords_triggered();
    void on_actionPrintColors_triggered();
    void on_actionPrintBlendWeights_triggered();
    void on_actionPrintBlendIndices_triggered();
    void on_actionPrintVertexIndices_triggered();

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    // shell
    void on_actionPreferences_triggered();
    void on_actionAbout_triggered();
    void on_actionDataReorganizer_triggered();

    // parameter list
    void on_pushButtonParamOpen_clicked();
    void on_pushButtonParamSave_clicked();
    void on_pushButtonParamAdd_clicked();
    void on_pushButtonParamLoad_clicked();
    void on_pushButtonParamEdit_clicked();
    void on_pushButtonParamDelete_clicked();
    void on_pushButtonParamDelete_rightClicked();

    // panel set lists and UV channels
    void on_pushButtonVertexParamSetAdd_clicked();
    void on_pushButtonVertexParamSetLoad_clicked();
    void on_pushButtonVertexParamSetUpdate_clicked();
    void on_pushButtonVertexParamSetDelete_clicked();
    void on_pushButtonVertexParamSetDelete_rightClicked();
    void on_pushButtonPolygonParamSetAdd_clicked();
    void on_pushButtonPolygonParamSetLoad_clicked();
    void on_pushButtonPolygonParamSetUpdate_clicked();
    void on_pushButtonPolygonParamSetDelete_clicked();
    void on_pushButtonPolygonParamSetDelete_rightClicked();
    void on_pushButtonUVSetAdd_clicked();
    void on_pushButtonUVSetLoad_clicked();
    void on_pushButtonUVSetEdit_clicked();
    void on_pushButtonUVSetDelete_clicked();
    void on_pushButtonUVSetDelete_rightClicked();

    // materials
    void on_pushButtonMaterialDelete_clicked();
    void on_pushButtonMaterialDelete_rightClicked();

    // dialogs (mainwindow_dialogs.cpp)
    void on_pushButtonMaterialAdd_clicked();
    void on_pushButtonMaterialEdit_clicked();
    void on_toolButtonMaterialGroupInfo_clicked();
    void on_pushButtonSkeletonManage_clicked();

    // actions (mainwindow_actions.cpp)
    void on_pushButtonPreview_clicked();
    void on_radioButtonPreviewMesh_toggled(bool checked);
    void on_radioButtonPreviewPointCloud_toggled(bool checked);
    void on_comboBoxPreviewAttributes_currentIndexChanged(int index);
    void on_pushButtonPrintPositions_clicked();
    void on_pushButtonPrintNormals_clicked();
    void on_pushButtonPrintTantgents_clicked();
    void on_pushButtonPrintBinormals_clicked();
    void on_pushButtonPrintTexcoords_clicked();
    void on_pushButtonPrintColors_clicked();
    void on_pushButtonPrintBlendWeights_clicked();
    void on_pushButtonPrintBlendIndices_clicked();
    void on_pushButtonPrintVertexIndices_clicked();

    // resets
    void on_pushButtonPanelResetAll_clicked();
    void on_pushButtonPanelResetPolygon_clicked();
    void on_pushButtonPanelResetVertex_clicked();
    void on_pushButtonCalculatedVertexCount_clicked();

    // enabling rules and stride minimums
    void on_checkBoxNormals_toggled(bool checked);
    void on_checkBoxTexcoords_toggled(bool checked);
    void on_checkBoxTangents_toggled(bool checked);
    void on_checkBoxBinormals_toggled(bool checked);
    void on_checkBoxColors_toggled(bool checked);
    void on_checkBoxColorAlpha_toggled(bool checked);
    void on_checkBoxSameStride_toggled(bool checked);
    void on_checkBoxSameType_toggled(bool checked);
    void on_comboBoxSameType_currentIndexChanged(int index);
    void on_comboBoxPositionType_currentIndexChanged(int index);
    void on_comboBoxNormalType_currentIndexChanged(int index);
    void on_comboBoxTexcoordType_currentIndexChanged(int index);
    void on_comboBoxTangentType_currentIndexChanged(int index);
    void on_comboBoxBinormalType_currentIndexChanged(int index);
    void on_comboBoxColorType_currentIndexChanged(int index);
    void on_comboBoxBlendWeightType_currentIndexChanged(int index);
    void on_comboBoxBlendIndexType_currentIndexChanged(int index);
    void on_radioButtonRelativeAddress_toggled(bool checked);
    void on_groupBoxSkinningInfo_toggled(bool checked);
    void on_spinBoxPerVertexBoneCount_valueChanged(int value);
    void on_checkBoxImplicitWeight_toggled(bool checked);
    void on_checkBoxUseUserDefinedIndices_toggled(bool checked);
    void on_lineEditMappingBoneIndices_editingFinished();
    void on_checkBoxImplicitStorage_toggled(bool checked);
    void on_comboBoxVertexIndexEncoding_currentIndexChanged(int index);
    void on_groupBoxExcessBytes_toggled(bool checked);

private:
    // mainwindow.cpp
    // The panel's integer fields that may be computed, with the field path each edits.
    std::vector<ComputedField> computedFieldTable() const;
    void readPreferences();
    void applyStartupAttributeStates();
    // The save question for unsaved changes (Yes / No / Cancel); false when
    // the user cancelled, or saving was wanted and did not happen.
    bool askToSaveChanges();
    // isListSaved, mirrored in the window's modified mark.
    void setListSaved(bool saved);
    // "name.plc[*] — Quarrion" for a current file, the product name otherwise.
    void updateWindowTitle();
    void applyToolTips();
    // mainwindow_layout.cpp: the 3D preview in the centre; the panel, the
    // listing, the digest and the hex view as docks; the View menu; the
    // saved layout and geometry, kept on the screen.
    void arrangeWindow();
    void reflowPanel();
    void applyDefaultDockSizes();
    void keepOnScreen();
    void installFindLayout();
    void connectListing();
    std::optional<QString> askText(const QString &title, const QString &label, const QString &text);

    // mainwindow_panel.cpp
    void refreshVertexRules();
    void refreshPolygonRules();
    void refreshStrideMinimums();
    void resetVertexWidgets();
    void resetPolygonWidgets();
    void resetMeshOptions();
    void clearMaterialGroups();
    void discardMaterialGroupsDialog();
    void setTexcoordRow(const AttributeRecord &record);
    AttributeRecord texcoordRowRecord() const;
    // One factor and one label per UV channel record of `sets`.
    static void syncUVChannelLabels(PanelSets &sets);
    // The draft's set lists, edited and handed back to the document.
    void editPanelSets(const std::function<void(PanelSets &)> &edit);
    void setEndianness(bool bigEndian);

    // mainwindow_lists.cpp
    void makeListActions();
    QComboBox *listCombo(ListKind kind) const;
    // The combo boxes follow the list's meshes and materials, and the
    // draft's set lists.
    void showListNames();
    void showSetNames();
    // The destructive-operation question.
    bool confirm(const QString &title);

    // mainwindow_files.cpp
    void refillListWidgets();
    // A list read from a file is now the document's: the lists, the byte
    // order and the title follow it, and its first mesh goes into the panel.
    void takeOpenedList();

    // mainwindow_dialogs.cpp
    // Rebuilds the material name list from comboBoxMaterialList and hands it
    // to the material groups dialog when there is one.
    void syncMaterialNames();
    // comboBoxMaterialGroupInfoType: one item for kind 1 or 2, none for 0.
    void showMaterialGroupType(int kind);
    // A new material groups dialog holding the set's groups.
    void loadMaterialGroupsFrom(const PolygonParamSet &set);

    // mainwindow_actions.cpp
    // A print's listing and digest into their docks.
    void showListing(QString listing, const QString &digest);
    void launchViewer(const QStringList &extraArguments);

    std::unique_ptr<Ui::MainWindow> ui;
    QString m_appFolder;
    LayoutDocument *m_doc = nullptr;       // a child of the window
    PanelBinder *m_binder = nullptr;       // a child of the window
    CWorkspace *m_workspace = nullptr;     // a child of the window
    PrintActions *m_prints = nullptr;      // a child of the window
    ExportActions *m_exports = nullptr;    // a child of the window
    PreviewActions *m_previews = nullptr;  // a child of the window
    SkeletonActions *m_skeleton = nullptr; // a child of the window
    FileActions *m_files = nullptr;        // a child of the window
    ListActions *m_lists = nullptr;        // a child of the window
    ComputedFieldEditor *m_computedFields = nullptr;  // a child of the window
    std::vector<QDockWidget *> m_docks;    // panel, listing, hex view, digest
    QByteArray m_defaultState;
    QSize m_defaultSize;
    CMeshExtractor m_engine;
    Preferences m_preferences;

    QStringList m_materialNames;  // kept equal to the items of comboBoxMaterialList
    int m_listingLinesPerBlock = 1;  // lines per text block of the listing shown
    bool m_refreshing = false;
    bool m_checkingMappingText = false;


    std::unique_ptr<DlgDataReorganizer> m_reorganizer;
    std::unique_ptr<DlgAbout> m_aboutDialog;
    std::unique_ptr<DlgBoneNodes> m_boneNodesDialog;
    std::unique_ptr<DlgMaterialGroups> m_materialGroupsDialog;

    // actions (mainwindow_actions.cpp): the viewer start.
    ViewerLauncher m_viewerLauncher;
};
