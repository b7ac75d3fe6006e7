#include "support/TestMain.h"

#include "core/shell/QtTranslations.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace SalesTestRegistry {
namespace {

struct Entry {
    Start start = Start::Plain;
    Runner runner;
};

std::map<std::string, Entry>& entries() {
    static std::map<std::string, Entry> registered;
    return registered;
}

} // namespace

bool add(const char* name, Start start, Runner runner) {
    entries()[name] = Entry{start, std::move(runner)};
    return true;
}

// Runs one class on the offscreen platform with a data folder of its own.
static int runEntry(const std::string& name, int testArgc, char** testArgv) {
    const Entry& entry = entries().at(name);
    qputenv("SALES_TEST_CLASS", QByteArray::fromStdString(name));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("SALES_HOME", home.path().toUtf8());
    if (entry.start == Start::AsProgram)
        PrepareChineseLocale();
    QApplication app(testArgc, testArgv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    if (entry.start == Start::AsProgram && !InstallQtTranslations(app))
        qWarning("Qt's Chinese texts are not installed");
    if (entry.start == Start::Database) {
        QString why;
        if (TestDatabase::unavailable(&why)) {
            qWarning("SKIP: %s", qPrintable(why));
            return 0;
        }
    }
    return entry.runner(testArgc, testArgv);
}

// Runs the class named by the first argument; the other arguments go to QTest.
int run(int argc, char** argv) {
    // A test that starts copies of itself (clerks, children drawing counters)
    // passes them only QTest options: they run the class their parent ran.
    const QByteArray inherited = qgetenv("SALES_TEST_CLASS");
    if ((argc < 2 || entries().count(argv[1]) == 0) && entries().count(inherited.toStdString()))
        return runEntry(inherited.constData(), argc, argv);
    if (argc < 2 || entries().count(argv[1]) == 0) {
        std::fprintf(stderr, "usage: %s <test class> [QTest options]\nclasses:\n", argv[0]);
        for (const auto& [name, entry] : entries())
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    // QTest sees the program followed by its own options.
    const std::string name = argv[1];
    argv[1] = argv[0];
    return runEntry(name, argc - 1, argv + 1);
}

} // namespace SalesTestRegistry
