/*
 * Drives the reorganizer window: it gathers the form into parameters, runs the reorganizer and
 * delivers the outcome. Convert and Interpret share reorganize(), and whether a text pointer is
 * passed decides if the output is interpreted as well. Both Path buttons go through choosePath(),
 * which reads and updates one process-wide PathChoice.
 */
#include "tools/dlg_data_reorganizer.h"

#include <QShortcut>

#include "app/long_work.h"
#include "widgets/prompter.h"
#include "ui_dlg_data_reorganizer.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The Path buttons' shared state: set up on first use, kept for the process.
struct PathChoice {
    QString location;
    QString caption;
    QString filter;
};

PathChoice &pathChoice()
{
    // The initializer runs once, at the first call, which may also come from rememberedLocation().
    // Caption and filter keep the language in force at that moment.
    static PathChoice choice{QDir::currentPath(), DlgDataReorganizer::tr("Select Source"),
                             DlgDataReorganizer::tr("All Files (*.*)")};
    return choice;
}

}  // namespace

DlgDataReorganizer::DlgDataReorganizer(QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::DlgDataReorganizer>())
{
    // This must come first, as it creates the widgets. It also connects the on_..._clicked and
    // on_..._toggled slots by object name, so renaming a widget or its slot alone breaks the link
    // without a compile error.
    ui->setupUi(this);
    // A tool window, closed with Escape as the dialogs are.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

// Defined here because unique_ptr needs the complete Ui class to delete it, and the header only
// declares that class.
DlgDataReorganizer::~DlgDataReorganizer() = default;

QString DlgDataReorganizer::rememberedLocation() { return pathChoice().location; }

void DlgDataReorganizer::on_checkBox_toggled(bool checked)
{
    // Unticking only disables the second path; its text stays and formParams() still passes it on,
    // with SeparateIndexFile telling whether it is meant.
    ui->lineEditInput2->setEnabled(checked);
    ui->pushButtonPath2->setEnabled(checked);
}

void DlgDataReorganizer::on_pushButtonPath_clicked() { choosePath(ui->lineEditInput); }

void DlgDataReorganizer::on_pushButtonPath2_clicked() { choosePath(ui->lineEditInput2); }

void DlgDataReorganizer::on_pushButtonInterpret_clicked()
{
    QString text;
    // The output field is written only after success, so a failed run also leaves the previous
    // text standing.
    if (reorganize(&text))
        ui->lineEdit->setText(text);
}

void DlgDataReorganizer::on_pushButtonConvert_clicked() { reorganize(); }

void DlgDataReorganizer::choosePath(QLineEdit *lineEdit)
{
    PathChoice &choice = pathChoice();
    const QString path = prompter().getOpenFileName(this, choice.caption, choice.location, choice.filter);
    // An empty path means the dialog was dismissed; the field and the remembered location both
    // stay as they were.
    if (path.isEmpty())
        return;
    // Stored as an absolute path, so a later change of the working directory does not move where
    // the next dialog opens.
    choice.location = QFileInfo(path).absoluteFilePath();
    lineEdit->setText(path);
}

ReorganizeParams DlgDataReorganizer::formParams() const
{
    ReorganizeParams params;
    params.DataPath = ui->lineEditInput->text();
    params.SeparateIndexFile = ui->checkBox->isChecked();
    params.IndexPath = ui->lineEditInput2->text();
    params.DataCount = ui->spinBoxDataCount->value();
    params.DataAddress = ui->spinBoxDataAddress->value();
    params.ElementSize = ui->spinBoxElementSize->value();
    params.ExcessBytes = ui->spinBoxExcessBytes->value();
    params.IndexCount = ui->spinBoxIndexCount->value();
    params.IndexAddress = ui->spinBoxIndexAddress->value();
    // The type is found by the combo box's visible text, so its entries must match the names the
    // lookup knows; an unmatched one silently becomes UInt8.
    params.IndexType =
        reorganizeIndexTypeFromName(ui->comboBoxIndexType->currentText()).value_or(ReorganizeIndexType::UInt8);
    params.IndexExcessBytes = ui->spinBoxIndexExcessBytes->value();
    params.BigEndian = ui->radioButtonEndianBig->isChecked();
    return params;
}

ReorganizeInterpretation DlgDataReorganizer::formInterpretation() const
{
    if (ui->radioButtonUInt32->isChecked())
        return ReorganizeInterpretation::UnsignedInt;
    if (ui->radioButtonUInt16->isChecked())
        return ReorganizeInterpretation::UnsignedShort;
    // Bytes are the fallback when neither of the wider types is checked.
    return ReorganizeInterpretation::UnsignedChar;
}

bool DlgDataReorganizer::reorganize(QString *text)
{
    const ReorganizeResult result =
        reorganizeInWindow(this, formParams(), text ? formInterpretation() : ReorganizeInterpretation::None);
    // A run the user cancelled needs no message; the old output stays.
    if (result.status == ReorganizeStatus::Cancelled)
        return false;
    if (!result.ok()) {
        // The system's reason (a full disk, a folder in the way, no right to
        // write there) goes under the message, on a line of its own.
        const QString why =
            result.reason.isEmpty() ? result.message : result.message + QLatin1Char('\n') + result.reason;
        prompter().warning(this, tr("Error"), why, QMessageBox::Ok);
        return false;
    }
    if (text)
        *text = result.text;
    // The listener is optional, and calling an empty std::function would throw. It runs before
    // Interpret puts the text into the window, since that happens after this method returns.
    if (m_resultListener)
        m_resultListener(tr("Reorganized %1 bytes into %2.")
                         .arg(result.outputBytes)
                         .arg(QDir::toNativeSeparators(result.outputPath)));
    return true;
}
