// The list's source frame as menu choices: which axis points up in the
// source (Y or Z) and the length one source unit stands for (not stated, m,
// cm, mm, in). They are settings of the whole list, kept in it and saved
// with it; the preview and every export follow them.
#pragma once

#include "document/layout_document.h"

#include <QObject>

class QAction;
class QActionGroup;
class QMenu;

class SourceFrameActions : public QObject {
    Q_OBJECT
public:
    // Adds the "Source Up Axis" and "Source Unit" menus to `menu`, before
    // `before` (appended when null).
    SourceFrameActions(LayoutDocument &document, QMenu *menu, QAction *before, QObject *parent = nullptr);

    QMenu *upAxisMenu() const { return m_upMenu; }
    QMenu *unitMenu() const { return m_unitMenu; }

private:
    // The checked entries show the list's settings.
    void showList();

    LayoutDocument &m_doc;
    QMenu *m_upMenu = nullptr;
    QMenu *m_unitMenu = nullptr;
    QActionGroup *m_up = nullptr;
    QActionGroup *m_unit = nullptr;
};
