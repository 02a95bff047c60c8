// The one place that reads and writes the parameter panel's field widgets:
// every edit of a field becomes a new draft in the document, and a draft the
// document gets from elsewhere (the layout finder, the hex view's context
// menu) is written back into the fields.
//
// The attribute rows are a table (rows()): a new column of a row (a mapping,
// a component count) is one member of PanelRow, one widget pointer in
// AttributeRowWidgets and one line in readRow / writeRow.
#pragma once

#include "app/preview_actions.h"
#include "document/layout_document.h"

#include <QObject>

#include <functional>
#include <vector>

namespace Ui {
class MainWindow;
}
class QAbstractButton;
class QComboBox;
class QGroupBox;
class QSpinBox;

// One line of the corner mapping box: how one attribute row's values meet
// the polygons.
struct MappingWidgets {
    QComboBox *mapping = nullptr;    // "PerVertex", "PerCorner", "Indexed"
    QSpinBox *cornerStep = nullptr;  // PerCorner only
    QSpinBox *componentStep = nullptr;
    QSpinBox *count = nullptr;        // Indexed only
    QSpinBox *indexAddress = nullptr;  // Indexed only (hexadecimal)
    QComboBox *indexType = nullptr;   // Indexed only
};

struct AttributeRowWidgets {
    SpanKind kind;
    PanelRow PanelWidgetState::*row;
    QAbstractButton *check;  // nullptr: the row is always in use (blend weights and indices)
    QSpinBox *address;
    QSpinBox *stride;
    QComboBox *type;
    const QStringList *typeNames;  // what its type combo offers
    MappingWidgets *mapping = nullptr;  // nullptr: always per vertex (positions, blend rows)
};

class PanelBinder : public QObject {
    Q_OBJECT
public:
    // What the window keeps beside the widgets: `materialGroups` the
    // material groups editor's description (a dialog). The working set
    // lists are the document's (the draft's sets).
    PanelBinder(Ui::MainWindow &ui, LayoutDocument &document,
                std::function<MaterialGroupDescription()> materialGroups, QObject *parent = nullptr);

    const std::vector<AttributeRowWidgets> &rows() const { return m_rows; }

    // The fields as the widgets hold them now.
    PanelWidgetState readFields() const;
    // Reads the fields into the document's draft (announcing what
    // changed); the draft keeps its set lists. Every edit of a field calls it.
    void sync();
    // Writes `fields` into the widgets (switches and types first, so that a
    // stride field has its type's minimum before it takes its value), then
    // reads back what the enabling rules made of them.
    void writeFields(const PanelWidgetState &fields);
    // Shows a record's mapping in the row's line of the corner mapping box
    // (the window loading a stored set or UV channel); nothing for a row
    // without one.
    void writeMapping(SpanKind kind, const AttributeRecord &record);
    // The mapping the row's line shows now (per vertex for a row without one).
    PanelMapping readMapping(SpanKind kind) const;
    // What the preview group asks for now (a disabled choice asks for nothing).
    PreviewChoice previewChoice() const;
    // The corner mapping box (the window places it below the attribute rows).
    QGroupBox *mappingBox() const { return m_mappingBox; }

private:
    void connectEdits();
    // The corner mapping box below the attribute rows, one line per row that
    // may be stored per corner.
    void addMappingBox();
    // A line's fields are enabled as far as its row is in use and its
    // mapping needs them.
    void applyMappingRules();
    void draftChanged(DraftParts parts);

    Ui::MainWindow &m_ui;
    LayoutDocument &m_doc;
    std::function<MaterialGroupDescription()> m_materialGroups;
    std::vector<AttributeRowWidgets> m_rows;
    std::vector<MappingWidgets> m_mappingLines;
    QGroupBox *m_mappingBox = nullptr;
    bool m_reading = false;
    bool m_writing = false;
};
