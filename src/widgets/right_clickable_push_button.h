// A push button that reports right-clicks through rightClicked. A right-click
// never produces clicked; the window uses it on its delete buttons, where a
// right-click deletes every entry of the list.
#pragma once

#include <QPushButton>

class CRightClickablePushButton : public QPushButton {
    Q_OBJECT

public:
    explicit CRightClickablePushButton(QWidget *parent = nullptr);

signals:
    void rightClicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
