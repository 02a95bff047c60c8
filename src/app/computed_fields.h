// Computed fields in the panel: each integer field's context menu offers
// "Expression...", a field with an expression shows its value on the current
// source, read-only, with a mark (tinted, italic, the expression in its tool
// tip), and three fields beside the mesh list hold the mesh table keys
// (Repeat, Base, Next). Everything goes through the LayoutDocument: the
// expressions live there, its signals bring the values back here, so a new
// source evaluates every expression again and the preview follows.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <map>
#include <vector>

class LayoutDocument;
class QLineEdit;
class QMenu;
class QSpinBox;
class QWidget;

class QComboBox;

// An integer field that may be computed, and the field path it edits.
struct ComputedField {
    QSpinBox *box = nullptr;
    // A target of LayoutDocument::draftFieldPath: -1 the vertex count, -2
    // the polygon vertex index count, a SpanKind its address field ...
    int target = 0;
    // ... or a fixed field path, when not empty.
    QString path;
};

class ComputedFieldEditor : public QObject {
    Q_OBJECT
public:
    // `fields` are the panel's integer fields; the mesh table keys go below
    // `meshList` (none without one).
    ComputedFieldEditor(LayoutDocument &document, QWidget *panel, std::vector<ComputedField> fields,
                        QComboBox *meshList);

    // The field path a spin box edits, or empty.
    QString pathOf(const QSpinBox *field) const;
    // The field's context menu: the text editing actions, then
    // "Expression..." (and "Remove Expression" while it has one).
    QMenu *createMenu(QSpinBox *field);
    // Asks for the field's expression (empty: none) and hands it to the
    // document; a text that does not parse is said in a box and changes nothing.
    void editExpression(QSpinBox *field);
    // The mesh table fields.
    QLineEdit *repeatEdit() const { return m_repeat; }
    QLineEdit *baseEdit() const { return m_base; }
    QLineEdit *nextEdit() const { return m_next; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void applyTable();

    struct Field {
        QPointer<QSpinBox> box;
        int target = 0;    // a target of LayoutDocument::draftFieldPath, or
        QString path;      // a fixed path when not empty
        QString toolTip;   // the field's own tool tip
    };
    LayoutDocument &m_doc;
    QWidget *m_panel;
    std::vector<Field> m_fields;
    QLineEdit *m_repeat = nullptr;
    QLineEdit *m_base = nullptr;
    QLineEdit *m_next = nullptr;
    bool m_refreshing = false;
};
