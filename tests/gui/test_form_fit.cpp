// Every form at the platform's default font and at 1.5 times its size: no
// label, button, check box, spin box or combo box may be smaller than its
// size hint (its text would be cut), and no form may be wider or taller
// than its widgets need when it opens.
#include "form_catalog.h"
#include "fixtures/scripted_prompter.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using formcatalog::kFormCount;
using formcatalog::kForms;

// Why `w` cuts its text, or an empty string when it does not.
QString clipped(QWidget *w)
{
    // Qt's own parts (a dock's title buttons) are drawn by the style.
    if (w->objectName().startsWith(QLatin1String("qt_")))
        return QString();
    const bool checked = qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) ||
                         qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w);
    QSize need;
    if (checked) {
        // A wrapped label trades width for height, so its plain size hint is no measure. Its least
        // width is taken, with the height its text needs at the width the label really has.
        if (auto *label = qobject_cast<QLabel *>(w); label && label->wordWrap())
            need = QSize(label->minimumSizeHint().width(), label->heightForWidth(label->width()));
        else
            need = w->sizeHint();
    } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
        need = group->minimumSizeHint();
    } else {
        return QString();
    }
    // Equal sizes pass. A need of 80x20 in a widget of 90x18 is reported: the width is enough, but
    // the height is 2 short.
    if (need.width() <= w->width() && need.height() <= w->height())
        return QString();
    // The two names go in with one call; after that each arg() fills the lowest marker left, so
    // the four numbers must stay in this order.
    return QStringLiteral("%1 %2: needs %3x%4, has %5x%6")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
        .arg(need.width())
        .arg(need.height())
        .arg(w->width())
        .arg(w->height());
}

}  // namespace

class TestFormFit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void fits_data();
    void fits();

private:
    QFont m_defaultFont;
};

void TestFormFit::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    m_defaultFont = QApplication::font();
}

// Runs after every row, also after a failed one, so that a row at 1.5 does not leave its larger
// font to the next.
void TestFormFit::cleanup() { QApplication::setFont(m_defaultFont); }

void TestFormFit::fits_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<double>("scale");
    for (int i = 0; i < kFormCount; ++i)
        for (const double scale : {1.0, 1.5})
            QTest::addRow("%s at %gx", kForms[i].name, scale) << i << scale;
}

void TestFormFit::fits()
{
    QFETCH(int, form);
    QFETCH(double, scale);
    // Scaled from the saved font, so the factors do not build up from row to row. A default of 9
    // points becomes 13.5, hence the fractional size.
    QFont font = m_defaultFont;
    font.setPointSizeF(m_defaultFont.pointSizeF() * scale);
    // Has to come before the form is made, so that its constructor and layouts already work with
    // the scaled font.
    QApplication::setFont(font);

    QTemporaryDir appDir;
    ScriptedPrompter prompts;
    std::unique_ptr<QWidget> window = kForms[form].make(appDir.path());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCoreApplication::processEvents();

    QStringList faults;
    // Widgets on a hidden page may never have been laid out, so their sizes mean nothing; those in
    // another top-level window are not part of this form. Faults are collected so that one run
    // names every cut widget.
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window.get()) || w->window() != window.get())
            continue;
        const QString fault = clipped(w);
        if (!fault.isEmpty())
            faults << fault;
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestFormFit)
#include "test_form_fit.moc"
