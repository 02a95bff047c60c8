// The two docks of the workspace: the live preview (a CPreviewWidget under a
// tool bar of view options) and the hex view of the source (go to address,
// legend, values at the cursor, the selection).
#pragma once

#include "workspace/hex_view.h"
#include "workspace/preview_model.h"
#include "workspace/preview_widget.h"

#include <QDockWidget>
#include <QHash>

class QAction;
class QActionGroup;
class QCheckBox;
class QLabel;
class QLineEdit;

class CPreviewDock : public QDockWidget {
    Q_OBJECT
public:
    explicit CPreviewDock(QWidget *parent = nullptr);

    CPreviewWidget *view() const { return m_view; }
    PreviewToggles toggles() const;
    // One of the tool bar's actions ("actionPreviewPoints", ...).
    QAction *action(const QString &objectName) const;

signals:
    void togglesChanged();

private:
    CPreviewWidget *m_view = nullptr;
    QActionGroup *m_modes = nullptr;
    QHash<QString, QAction *> m_actions;  // by object name, for the tests and the tool bar
    QAction *m_points = nullptr;
    QAction *m_wireframe = nullptr;
    QAction *m_normals = nullptr;
    QAction *m_uvLayout = nullptr;
    QAction *m_vertexColors = nullptr;
    QAction *m_bones = nullptr;
    QAction *m_texture = nullptr;
    QAction *m_showList = nullptr;
};

class CHexDock : public QDockWidget {
    Q_OBJECT
public:
    explicit CHexDock(QWidget *parent = nullptr);

    CHexView *view() const { return m_view; }
    // Whether the source is read big-endian (for the value column).
    void setBigEndian(bool big);
    void setNote(const QString &text);
    QString valuesText() const;
    // "Selection: 0x…, N bytes" while the view has a selection, else empty.
    QString selectionText() const;
    QLineEdit *addressEdit() const { return m_address; }

private:
    void refreshValues();
    void refreshLegend();

    CHexView *m_view = nullptr;
    QLineEdit *m_address = nullptr;
    QLabel *m_legend = nullptr;
    QLabel *m_values = nullptr;
    QLabel *m_note = nullptr;
    QLabel *m_selection = nullptr;
    QCheckBox *m_allTypes = nullptr;
    bool m_bigEndian = false;
};
