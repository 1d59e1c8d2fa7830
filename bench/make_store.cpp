// Makes a store of realistic notes for measuring the application by hand:
//   make_store DIRECTORY COUNT
// then `quillo --data-dir DIRECTORY`.
#include "RealisticStore.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    bool ok = arguments.size() == 3;
    const int count = ok ? arguments.at(2).toInt(&ok) : 0;
    if (!ok || count < 0) {
        std::fprintf(stderr, "usage: make_store DIRECTORY COUNT\n");
        return 2;
    }
    const QString directory = arguments.at(1);
    if (QDir(directory).exists(quillo::model::NoteStore::databaseFileName)) {
        std::fprintf(stderr, "make_store: %s already holds a store\n", qPrintable(directory));
        return 1;
    }
    if (!QDir().mkpath(directory) || !quillo::bench::fillRealisticStore(directory, count)) {
        std::fprintf(stderr, "make_store: could not write the store in %s\n", qPrintable(directory));
        return 1;
    }
    return 0;
}
