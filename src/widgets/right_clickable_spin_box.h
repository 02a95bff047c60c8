// An integer spin box that a right-click on its arrows or frame resets to its
// minimum. The context menu opens only over the text part, so a right-click on
// the arrows resets without a menu.
#pragma once

#include <QSpinBox>

class QLineEdit;
class QPoint;

class CRightClickableSpinBox : public QSpinBox {
    Q_OBJECT

public:
    explicit CRightClickableSpinBox(QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};

// Whether a context menu request at `pos` (in the spin box's coordinates) lies
// within the width and height of the spin box's inner line edit. Shared by the
// integer and the floating-point spin boxes.
bool spinBoxMenuPositionInText(const QPoint &pos, const QLineEdit *lineEdit);
