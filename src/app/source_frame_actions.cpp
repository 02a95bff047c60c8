/*
 * Builds two exclusive choice menus and keeps them in step with the document. A chosen entry
 * carries its setting as an integer, which is written to the list through an edit. The document's
 * change signal then leads back to the check marks, so changes made elsewhere show up in the menus
 * too.
 */
#include "app/source_frame_actions.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include <optional>

namespace {

// Unit entries: -1 not stated, else a SourceUnit.
constexpr int kNotStated = -1;

}  // namespace

SourceFrameActions::SourceFrameActions(LayoutDocument &document, QMenu *menu, QAction *before, QObject *parent)
    : QObject(parent), m_doc(document)
{
    m_upMenu = new QMenu(tr("Source Up Axis"), menu);
    m_upMenu->setObjectName(QStringLiteral("menuSourceUpAxis"));
    m_up = new QActionGroup(this);
    const QStringList upTexts{tr("Y Up"), tr("Z Up (turned upright)")};
    // The loop index is stored as the enum value, so the texts, the names and SourceUpAxis must
    // share one order.
    for (int up = 0; up < upTexts.size(); ++up) {
        QAction *action = m_upMenu->addAction(upTexts[up]);
        action->setObjectName(QStringLiteral("actionSourceUp") + sourceUpAxisNames().at(up));
        action->setCheckable(true);
        action->setData(up);
        m_up->addAction(action);
    }
    m_unitMenu = new QMenu(tr("Source Unit"), menu);
    m_unitMenu->setObjectName(QStringLiteral("menuSourceUnit"));
    m_unit = new QActionGroup(this);
    const QStringList unitTexts{tr("Metre (m)"), tr("Centimetre (cm)"), tr("Millimetre (mm)"), tr("Inch (in)")};
    QAction *none = m_unitMenu->addAction(tr("Not Stated (Preferences' Default)"));
    none->setObjectName(QStringLiteral("actionSourceUnitNone"));
    none->setData(kNotStated);
    none->setCheckable(true);
    m_unit->addAction(none);
    m_unitMenu->addSeparator();
    // As above, position is value: the third text, millimetres, stores 2, which the handler casts
    // back to SourceUnit. A new unit needs its text at the same position as its name.
    for (int unit = 0; unit < unitTexts.size(); ++unit) {
        QAction *action = m_unitMenu->addAction(unitTexts[unit]);
        action->setObjectName(QStringLiteral("actionSourceUnit_") + sourceUnitNames().at(unit));
        action->setCheckable(true);
        action->setData(unit);
        m_unit->addAction(action);
    }
    menu->insertMenu(before, m_upMenu);
    menu->insertMenu(before, m_unitMenu);

    // The group's triggered signal comes from a user's choice and not from setChecked, so
    // refreshing the marks in showList does not start another edit.
    connect(m_up, &QActionGroup::triggered, this, [this](QAction *action) {
        const auto up = static_cast<SourceUpAxis>(action->data().toInt());
        // Choosing the entry that is already set makes no edit.
        if (m_doc.list().UpAxis != up)
            m_doc.editList([up](ParameterList &list) { list.UpAxis = up; });
    });
    connect(m_unit, &QActionGroup::triggered, this, [this](QAction *action) {
        const int chosen = action->data().toInt();
        const std::optional<SourceUnit> unit =
            chosen == kNotStated ? std::nullopt : std::optional<SourceUnit>(static_cast<SourceUnit>(chosen));
        if (m_doc.list().Unit != unit)
            m_doc.editList([unit](ParameterList &list) { list.Unit = unit; });
    });
    connect(&m_doc, &LayoutDocument::listChanged, this, &SourceFrameActions::showList);
    // The signal covers later changes only; this call sets the first check marks.
    showList();
}

void SourceFrameActions::showList()
{
    const ParameterList &list = m_doc.list();
    for (QAction *action : m_up->actions())
        action->setChecked(action->data().toInt() == static_cast<int>(list.UpAxis));
    // An unset unit maps to the same -1 that the "Not Stated" entry carries, so one comparison
    // serves all entries.
    const int unit = list.Unit ? static_cast<int>(*list.Unit) : kNotStated;
    for (QAction *action : m_unit->actions())
        action->setChecked(action->data().toInt() == unit);
}
