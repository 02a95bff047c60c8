#include "dialogs/dlg_multi_sources.h"

#include "model/attribute_roles.h"
#include "widgets/prompter.h"
#include "ui_dlg_multi_sources.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Shared by every Path button of every multi sources dialog for the life of
// the process (apart from the material dialog's): set up on first use, the
// location then follows the last choice.
struct SourceDialogMemory {
    QString location;
    QString caption;
    QString filter;
};

// The static is built on the first call, so the current directory, the caption and the filter are
// taken at that moment; the two texts keep that language afterwards.
SourceDialogMemory &sourceDialogMemory()
{
    static SourceDialogMemory memory{QDir::currentPath(), DlgMultiSources::tr("Select Source"),
                                     DlgMultiSources::tr("All Files (*.*)")};
    return memory;
}

// Fewer entries than kSourceCount would still compile, and the rest would silently become value 0,
// so extend this list together with the enumeration.
constexpr SourceKind kKindOrder[kSourceCount] = {
    SourceKind::PolygonVertexIndex, SourceKind::VertexPosition, SourceKind::VertexNormal,
    SourceKind::VertexTexcoord,     SourceKind::VertexTangent,  SourceKind::VertexBinormal,
    SourceKind::VertexColor,        SourceKind::VertexBlendWeight, SourceKind::VertexBlendIndex,
};

} // namespace

DlgMultiSources::DlgMultiSources(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::DlgMultiSources>())
{
    ui->setupUi(this);
    // OK must not reach accept directly, or the empty path test would be skipped.
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &DlgMultiSources::acceptWithValidation);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

DlgMultiSources::~DlgMultiSources() = default;

DlgMultiSources::Row DlgMultiSources::row(SourceKind kind) const
{
    // Without a default label the compiler can warn about an enumerator that has no row; a value
    // outside the enumeration falls through to the null widgets below.
    switch (kind) {
    case SourceKind::PolygonVertexIndex:
        return {ui->groupBoxPolygonVertexIndex, ui->lineEditPolygonVertexIndex, false};
    case SourceKind::VertexPosition:
        return {ui->groupBoxVertexPosition, ui->lineEditPosition, false};
    case SourceKind::VertexNormal:
        return {ui->groupBoxNormal, ui->lineEditNormal, true};
    case SourceKind::VertexTexcoord:
        return {ui->groupBoxTexcoord, ui->lineEditTexcoord, true};
    case SourceKind::VertexTangent:
        return {ui->groupBoxTangent, ui->lineEditTangent, true};
    case SourceKind::VertexBinormal:
        return {ui->groupBoxBinormal, ui->lineEditBinormal, true};
    case SourceKind::VertexColor:
        return {ui->groupBoxColor, ui->lineEditColor, true};
    case SourceKind::VertexBlendWeight:
        return {ui->groupBoxBlendWeight, ui->lineEditBlendWeight, true};
    case SourceKind::VertexBlendIndex:
        return {ui->groupBoxBlendIndex, ui->lineEditBlendIndex, true};
    }
    return {};
}

bool DlgMultiSources::isSourceInUse(SourceKind kind) const
{
    const Row r = row(kind);
    if (!r.box)
        return false;
    if (!r.optional)
        return true;
    if (!r.box->isChecked())
        return false;
    // A role that needs others (tangents, binormals) may be greyed out by
    // them; the enabled state of the dialog itself does not count.
    if (const AttributeRoleInfo *role = roleOfSource(kind); role && role->FlagNeeds)
        return r.box->isEnabledTo(this);
    return true;
}

QString DlgMultiSources::sourcePath(SourceKind kind) const
{
    // The line edit keeps its text while the kind is not in use, so checking the box again brings
    // the old path back.
    if (!isSourceInUse(kind))
        return QString();
    return row(kind).edit->text();
}

void DlgMultiSources::setSourcePath(SourceKind kind, const QString &path)
{
    const Row r = row(kind);
    if (!r.box)
        return;
    if (!r.optional || !path.isEmpty()) {
        r.edit->setText(path);
        return;
    }
    r.box->setChecked(false);
    // The roles that need this one, and those that need them, are greyed
    // out (the table lists a role after the roles it needs).
    const AttributeRoleInfo *off = roleOfSource(kind);
    unsigned gone = off ? roleBit(off->Role) : 0;
    for (const AttributeRoleInfo &role : attributeRoles())
        if (role.FlagNeeds & gone) {
            row(role.Kind).box->setEnabled(false);
            gone |= roleBit(role.Role);
        }
}

void DlgMultiSources::fillFrom(const ParameterList &list)
{
    if (!list.IsMultiSource)
        return;
    for (SourceKind kind : kKindOrder)
        setSourcePath(kind, list.sourceFile(kind));
}

void DlgMultiSources::applyTo(ParameterList &list) const
{
    list.setIsMultiSource(true);
    list.setSharedSource(QString());
    // An empty path overwrites any older one, and fillFrom later reads it as an unchecked box.
    for (SourceKind kind : kKindOrder)
        list.setSourceFile(kind, sourcePath(kind));
}

void DlgMultiSources::acceptWithValidation()
{
    // The first gap stops the loop. A checked but greyed-out tangent box without a path passes.
    for (SourceKind kind : kKindOrder) {
        if (isSourceInUse(kind) && row(kind).edit->text().isEmpty()) {
            prompter().warning(this, tr("Warning"), tr("Empty path is not allowed!"));
            return;
        }
    }
    accept();
}

void DlgMultiSources::on_pushButtonPathPolygonVertexIndex_clicked() { choosePath(ui->lineEditPolygonVertexIndex); }
void DlgMultiSources::on_pushButtonPathPosition_clicked() { choosePath(ui->lineEditPosition); }
void DlgMultiSources::on_pushButtonPathNormal_clicked() { choosePath(ui->lineEditNormal); }
void DlgMultiSources::on_pushButtonPathTexcoord_clicked() { choosePath(ui->lineEditTexcoord); }
void DlgMultiSources::on_pushButtonPathTangent_clicked() { choosePath(ui->lineEditTangent); }
void DlgMultiSources::on_pushButtonPathBinormal_clicked() { choosePath(ui->lineEditBinormal); }
void DlgMultiSources::on_pushButtonPathColor_clicked() { choosePath(ui->lineEditColor); }
void DlgMultiSources::on_pushButtonPathBlendWeight_clicked() { choosePath(ui->lineEditBlendWeight); }
void DlgMultiSources::on_pushButtonPathBlendIndex_clicked() { choosePath(ui->lineEditBlendIndex); }

void DlgMultiSources::on_groupBoxNormal_clicked(bool checked)
{
    // The signal brings this box's new state; the other prerequisite is read from the form.
    allowTangents(checked && ui->groupBoxTexcoord->isChecked());
}

void DlgMultiSources::on_groupBoxTexcoord_clicked(bool checked)
{
    allowTangents(checked && ui->groupBoxNormal->isChecked());
}

void DlgMultiSources::on_groupBoxTangent_clicked(bool checked) { ui->groupBoxBinormal->setEnabled(checked); }

// setChecked emits toggled, not clicked, so the coupling does not bounce back.
void DlgMultiSources::on_groupBoxBlendWeight_clicked(bool checked) { ui->groupBoxBlendIndex->setChecked(checked); }
void DlgMultiSources::on_groupBoxBlendIndex_clicked(bool checked) { ui->groupBoxBlendWeight->setChecked(checked); }

// Check marks survive the greying: unchecking normals disables both boxes, and checking them
// again, with texture coordinates and tangents still checked, enables both.
void DlgMultiSources::allowTangents(bool allowed)
{
    ui->groupBoxTangent->setEnabled(allowed);
    if (!allowed)
        ui->groupBoxBinormal->setEnabled(false);
    else if (ui->groupBoxTangent->isChecked())
        ui->groupBoxBinormal->setEnabled(true);
    // Allowed with tangents unchecked: the binormal box keeps its state.
}

void DlgMultiSources::choosePath(QLineEdit *target)
{
    SourceDialogMemory &memory = sourceDialogMemory();
    const QString path = prompter().getOpenFileName(this, memory.caption, memory.location, memory.filter);
    // An empty result counts as cancelled and leaves the field and the remembered location alone.
    if (path.isEmpty())
        return;
    memory.location = QFileInfo(path).absoluteFilePath();
    target->setText(path);
}
