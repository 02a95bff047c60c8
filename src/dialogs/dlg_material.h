// Creates or edits one material: its name, its RGB colour and optionally a
// diffuse and a normal map (texture file name and UV set). The dialog only
// validates its own fields; the caller reads the values after OK.
//
// Record form: setMaterial fills the form the way an edit opens (a map shows
// only when it has a file name), applyTo writes the form back into a material
// the way an edit is confirmed (a checked map is created or overwritten, an
// unchecked one removed) and material() builds a new material from the form.
#pragma once

#include "model/parameter_list.h"

#include <QDialog>

#include <memory>

namespace Ui {
class DlgMaterial;
}

class QLineEdit;

class DlgMaterial : public QDialog {
    Q_OBJECT

public:
    explicit DlgMaterial(QWidget *parent = nullptr);
    ~DlgMaterial() override;

    QString materialName() const;
    void materialColor(int &red, int &green, int &blue) const;
    bool isDiffuseMapEnabled() const;
    bool isNormalMapEnabled() const;
    // An unchecked map gives an empty file name and UV set 0.
    void diffuseMap(QString &fileName, int &uvSet) const;
    void normalMap(QString &fileName, int &uvSet) const;

    void setMaterialName(const QString &name);
    void setMaterialColor(int red, int green, int blue);
    // Check the map box and show the file name and UV set.
    void setDiffuseMap(const QString &fileName, int uvSet);
    void setNormalMap(const QString &fileName, int uvSet);

    void setMaterial(const MaterialInfo &material);
    void applyTo(MaterialInfo &material) const;
    MaterialInfo material() const;

public slots:
    void acceptWithValidation();
    void on_pushButtonPalette_clicked();
    void on_pushButtonPathDiffuse_clicked();
    void on_pushButtonPathNormal_clicked();

private:
    void chooseTexture(QLineEdit *target);

    std::unique_ptr<Ui::DlgMaterial> ui;
};
