#include "model/MemoryTuning.h"
#include "model/NoteStore.h"
#include "model/Preferences.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

namespace {

// Without a display Qt would abort with a long message; say in one line what is missing.
bool hasDisplay()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    auto set = [](const char *name) {
        const char *value = std::getenv(name);
        return value && *value;
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    if (!hasDisplay()) {
        std::fprintf(stderr, "quillo: no display found (DISPLAY and WAYLAND_DISPLAY are unset); "
                             "start it from a desktop session, or under xvfb-run\n");
        return 1;
    }

    quillo::model::tuneMemoryAllocator();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillo"));
    QApplication::setOrganizationName(QStringLiteral("Quillo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Quillo, notes in English and the Myanmar script"));
    parser.addHelpOption();
    const QCommandLineOption dataDirOption(QStringLiteral("data-dir"),
                                           QStringLiteral("Keep notes and settings in <dir>."),
                                           QStringLiteral("dir"));
    parser.addOption(dataDirOption);
    parser.process(app);
    const QString dataDirectory = parser.value(dataDirOption);

    quillo::model::Preferences preferences(dataDirectory);
    QString error;
    const auto store = quillo::model::NoteStore::open(dataDirectory, &error);
    if (!store) {
        QMessageBox::critical(nullptr, QStringLiteral("Quillo"), error);
        return 1;
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quillo"));
    window.setMinimumSize(640, 500);
    window.resize(1040, 760);
    auto *label = new QLabel(QStringLiteral("%1 notes").arg(store->notes().size()), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.show();
    return QApplication::exec();
}
