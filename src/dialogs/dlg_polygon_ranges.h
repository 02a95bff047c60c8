// Enters or edits one polygon range of a material group list: the range
// starts at a given first polygon (shown, not editable), the user picks its
// end (at least first + 1) and the material it uses.
#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui {
class DlgPolygonRanges;
}

class DlgPolygonRanges : public QDialog {
    Q_OBJECT

public:
    // materialId -1 selects no material.
    DlgPolygonRanges(QWidget *parent, int firstPolygon, int end, const QStringList &materialNames, int materialId);
    ~DlgPolygonRanges() override;

    int rangeEnd() const;
    int usingMaterialIndex() const;

public slots:
    void acceptWithValidation();

private:
    std::unique_ptr<Ui::DlgPolygonRanges> ui;
};
