// Quarrion - Vantor Edition: program entry.
#include "app/app_start.h"
#include "app/guarded_application.h"
#include "app/mainwindow.h"
#include "widgets/prompter.h"

#include <QApplication>
#include <QDir>
#include <QTranslator>

#include <csignal>

int main(int argc, char *argv[])
{
    // A file size limit (ulimit -f) makes a write fail with EFBIG, reported
    // as any write error, instead of killing the process without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    // Screen scaling stays off; the built-in :/qt/etc/qt.conf tells the
    // Windows platform layer to ignore the screen's DPI as well.
    QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
    Q_INIT_RESOURCE(app);
    GuardedApplication application(argc, argv);

    QTranslator translator;
    const QString translation = findTranslationFile(QDir::currentPath(), QCoreApplication::applicationDirPath());
    if (!translation.isEmpty() && translator.load(translation))
        application.installTranslator(&translator);

    MainWindow window;
    application.setOutOfMemoryHandler([&window] {
        Prompter().warning(&window, QCoreApplication::translate("MainWindow", "Error"),
                           QCoreApplication::translate("MainWindow",
                                                       "Not enough memory for this operation. The list is kept."));
    });
    // Arguments arrive decoded from the local 8-bit code page.
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1)
        window.takeStartArgument(arguments.at(1));
    window.show();
    return application.exec();
}
