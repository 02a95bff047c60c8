/*
 * Edits a material's name, colour and two optional texture maps, with the widgets as the only
 * store of the values. setMaterial() fills them, and applyTo() or material() reads them back
 * through the getters. The check mark of a map's group box decides whether the material has that
 * map at all. Confirming passes through acceptWithValidation(), which keeps the dialog open while
 * a needed text is empty.
 */
#include "dialogs/dlg_material.h"

#include "widgets/prompter.h"
#include "ui_dlg_material.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>

namespace {

// Shared by both Path buttons of every material dialog for the life of the
// process: set up on first use, the location then follows the last choice.
struct TextureDialogMemory {
    // Starts as the working directory and becomes the full path of the last chosen file, not just
    // its folder.
    QString location;
    QString caption;
    QString filter;
};

TextureDialogMemory &textureDialogMemory()
{
    // Built once, on the first call, so the working directory and the translations of that moment
    // are the ones kept.
    static TextureDialogMemory memory{
        QDir::currentPath(), DlgMaterial::tr("Select Texture"),
        DlgMaterial::tr("Portable Network Graphics (*.png);;JPEG Files (*.jpg *.jpeg);;Bitmap Files (*.bmp);;"
                        "Targa Files (*.tga);;Direct Draw Surfaces (*.dds);;PowerVR Textures (*.pvr);;"
                        "Khronos Textures (*.ktx);;All Files (*.*)")};
    return memory;
}

// Makes the optional map agree with its check box: unchecked removes it, checked creates it if
// needed. An existing map is changed in place, with only its name and UV set overwritten.
void fillMap(std::optional<TextureMapInfo> &map, bool enabled, const QString &fileName, int uvSet)
{
    if (!enabled) {
        map.reset();
        return;
    }
    if (!map)
        map.emplace();
    map->FileName = fileName;
    map->UVSet = uvSet;
}

} // namespace

DlgMaterial::DlgMaterial(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::DlgMaterial>())
{
    ui->setupUi(this);
    // Routed through the check instead of straight to accept(), which would close the dialog with
    // empty names.
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &DlgMaterial::acceptWithValidation);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

DlgMaterial::~DlgMaterial() = default;

QString DlgMaterial::materialName() const { return ui->lineEditMaterialName->text(); }

void DlgMaterial::materialColor(int &red, int &green, int &blue) const
{
    red = ui->spinBoxRed->value();
    green = ui->spinBoxGreen->value();
    blue = ui->spinBoxBlue->value();
}

bool DlgMaterial::isDiffuseMapEnabled() const { return ui->groupBoxDiffuse->isChecked(); }
bool DlgMaterial::isNormalMapEnabled() const { return ui->groupBoxNormal->isChecked(); }

// A map that is switched off reads as an empty name and UV set 0, even if its widgets still hold
// values.
void DlgMaterial::diffuseMap(QString &fileName, int &uvSet) const
{
    const bool on = isDiffuseMapEnabled();
    fileName = on ? ui->lineEditDiffuseName->text() : QString();
    uvSet = on ? ui->spinUVSetDiffuse->value() : 0;
}

void DlgMaterial::normalMap(QString &fileName, int &uvSet) const
{
    const bool on = isNormalMapEnabled();
    fileName = on ? ui->lineEditNormalName->text() : QString();
    uvSet = on ? ui->spinUVSetNormal->value() : 0;
}

void DlgMaterial::setMaterialName(const QString &name) { ui->lineEditMaterialName->setText(name); }

void DlgMaterial::setMaterialColor(int red, int green, int blue)
{
    // QSpinBox limits each value to the range set in the form, so a number outside it does not
    // read back unchanged.
    ui->spinBoxRed->setValue(red);
    ui->spinBoxGreen->setValue(green);
    ui->spinBoxBlue->setValue(blue);
}

void DlgMaterial::setDiffuseMap(const QString &fileName, int uvSet)
{
    // Checking the box is part of setting the map; without it the getters would report no map.
    ui->groupBoxDiffuse->setChecked(true);
    ui->lineEditDiffuseName->setText(fileName);
    ui->spinUVSetDiffuse->setValue(uvSet);
}

void DlgMaterial::setNormalMap(const QString &fileName, int uvSet)
{
    ui->groupBoxNormal->setChecked(true);
    ui->lineEditNormalName->setText(fileName);
    ui->spinUVSetNormal->setValue(uvSet);
}

void DlgMaterial::setMaterial(const MaterialInfo &material)
{
    setMaterialName(material.MaterialName);
    setMaterialColor(material.Color[0], material.Color[1], material.Color[2]);
    // A map without a file name opens unchecked; confirming then removes it.
    if (material.DiffuseMap && !material.DiffuseMap->FileName.isEmpty())
        setDiffuseMap(material.DiffuseMap->FileName, material.DiffuseMap->UVSet);
    if (material.NormalMap && !material.NormalMap->FileName.isEmpty())
        setNormalMap(material.NormalMap->FileName, material.NormalMap->UVSet);
}

// Works on the caller's material, so whatever the form does not cover is left as it was;
// material() starts from a default one instead. Both maps can share the two locals because each
// getter sets both of them in either case.
void DlgMaterial::applyTo(MaterialInfo &material) const
{
    material.MaterialName = materialName();
    materialColor(material.Color[0], material.Color[1], material.Color[2]);
    QString fileName;
    int uvSet = 0;
    diffuseMap(fileName, uvSet);
    fillMap(material.DiffuseMap, isDiffuseMapEnabled(), fileName, uvSet);
    normalMap(fileName, uvSet);
    fillMap(material.NormalMap, isNormalMapEnabled(), fileName, uvSet);
}

MaterialInfo DlgMaterial::material() const
{
    MaterialInfo material;
    applyTo(material);
    return material;
}

// Reports one problem at a time, in the order name, diffuse map, normal map. A map is checked only
// while it is enabled, and only for empty text, not for whether the file exists.
void DlgMaterial::acceptWithValidation()
{
    QString message;
    if (ui->lineEditMaterialName->text().isEmpty())
        message = tr("Please specify the material name!");
    else if (isDiffuseMapEnabled() && ui->lineEditDiffuseName->text().isEmpty())
        message = tr("Please specify the diffuse map name!");
    else if (isNormalMapEnabled() && ui->lineEditNormalName->text().isEmpty())
        message = tr("Please specify the normal map name!");
    if (!message.isEmpty()) {
        prompter().warning(this, tr("Warning"), message);
        return;
    }
    accept();
}

void DlgMaterial::on_pushButtonPalette_clicked()
{
    const QColor start(ui->spinBoxRed->value(), ui->spinBoxGreen->value(), ui->spinBoxBlue->value(), 255);
    const QColor chosen = prompter().getColor(start, this, tr("Choose Color"));
    // QColorDialog gives an invalid colour when cancelled; the spin boxes then keep their values.
    if (!chosen.isValid())
        return;
    setMaterialColor(chosen.red(), chosen.green(), chosen.blue());
}

void DlgMaterial::on_pushButtonPathDiffuse_clicked() { chooseTexture(ui->lineEditDiffuseName); }

void DlgMaterial::on_pushButtonPathNormal_clicked() { chooseTexture(ui->lineEditNormalName); }

// Serves both Path buttons, so a diffuse texture chosen in one folder makes the normal map's
// dialog open there too.
void DlgMaterial::chooseTexture(QLineEdit *target)
{
    TextureDialogMemory &memory = textureDialogMemory();
    const QString path = prompter().getOpenFileName(this, memory.caption, memory.location, memory.filter);
    // Without a choice, both the text field and the remembered location stay as they are.
    if (path.isEmpty())
        return;
    // Stored as an absolute path, so a later change of the working directory does not move the
    // starting point; the field gets the path as it was returned.
    memory.location = QFileInfo(path).absoluteFilePath();
    target->setText(path);
}
