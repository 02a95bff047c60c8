// Collects one source file per SourceKind for a parameter list in
// multi-source mode: the polygon vertex indices and the positions always,
// the seven other kinds when their boxes are checked.
//
// The optional kinds depend on each other: tangents need normals and texture
// coordinates, binormals need tangents (a box that may not be used is greyed
// out), and blend weights and blend indices are checked and unchecked
// together by the user. A kind is in use when its box is checked and, for
// tangents and binormals, also enabled; OK refuses a kind in use without a
// path. Paths only come from the file dialog (the line edits are read-only)
// and are not checked for existence here.
//
// Use: create per opening, fill with setSourcePath (or fillFrom), run
// modally, read sourcePath (or applyTo) after OK, delete.
#pragma once

#include "model/parameter_list.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class DlgMultiSources;
}

class QGroupBox;
class QLineEdit;

class DlgMultiSources : public QDialog {
    Q_OBJECT

public:
    explicit DlgMultiSources(QWidget *parent = nullptr);
    ~DlgMultiSources() override;

    // The path shown for the kind when the kind is in use, else empty. The
    // polygon vertex indices and the positions always give their path.
    QString sourcePath(SourceKind kind) const;
    // Polygon vertex indices and positions always; the others while checked
    // and, for tangents and binormals, enabled. False for an unknown kind.
    bool isSourceInUse(SourceKind kind) const;

    // Fills one kind of a fresh dialog. A non-empty path is shown. An empty
    // path for an optional kind unchecks its box; for normals or texture
    // coordinates it also greys out tangents and binormals, for tangents it
    // greys out binormals. Blend weights and blend indices are not coupled
    // here. Check marks set here do not run the click handlers.
    void setSourcePath(SourceKind kind, const QString &path);

    // Record form. fillFrom fills the nine kinds from the list's SourceFiles
    // in SourceKind order when the list is in multi-source mode, and leaves
    // the fresh form (all boxes checked, no paths) otherwise. applyTo switches
    // the list to multi-source mode, empties SharedSource and stores
    // sourcePath of every kind (empty for kinds not in use).
    void fillFrom(const ParameterList &list);
    void applyTo(ParameterList &list) const;

public slots:
    void acceptWithValidation();
    void on_pushButtonPathPolygonVertexIndex_clicked();
    void on_pushButtonPathPosition_clicked();
    void on_pushButtonPathNormal_clicked();
    void on_pushButtonPathTexcoord_clicked();
    void on_pushButtonPathTangent_clicked();
    void on_pushButtonPathBinormal_clicked();
    void on_pushButtonPathColor_clicked();
    void on_pushButtonPathBlendWeight_clicked();
    void on_pushButtonPathBlendIndex_clicked();
    void on_groupBoxNormal_clicked(bool checked);
    void on_groupBoxTexcoord_clicked(bool checked);
    void on_groupBoxTangent_clicked(bool checked);
    void on_groupBoxBlendWeight_clicked(bool checked);
    void on_groupBoxBlendIndex_clicked(bool checked);

private:
    struct Row {
        QGroupBox *box = nullptr;
        QLineEdit *edit = nullptr;
        bool optional = false;
    };
    // Null widgets for a value outside SourceKind.
    Row row(SourceKind kind) const;
    // Tangents allowed or not after a click on the normal or texcoord box.
    void allowTangents(bool allowed);
    void choosePath(QLineEdit *target);

    std::unique_ptr<Ui::DlgMultiSources> ui;
};
