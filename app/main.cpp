#include "app/Program.h"
#include "core/shell/QtTranslations.h"

#include <QApplication>
#include <cstring>

int main(int argc, char* argv[]) {
    // "Sales --seal-secret": seals a line read on standard input (a password
    // for ftp.ini) with this machine's key and prints the sealed form.
    if (argc == 2 && std::strcmp(argv[1], "--seal-secret") == 0) {
        QCoreApplication app(argc, argv);
        app.setApplicationName(QStringLiteral("Sales"));
        return SealSecretFromInput();
    }
    PrepareChineseLocale();
    QApplication app(argc, argv);
    return RunProgram(app);
}
