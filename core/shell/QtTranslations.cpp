#include "core/shell/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>
#include <optional>

namespace {

const char LocaleVariable[] = "LC_ALL";

// The desktop's LC_ALL while Qt reads the Chinese one; restored once Qt has read it.
std::optional<std::optional<QByteArray>> desktopLocaleVariable;

QLocale chinese() {
    return QLocale(QLocale::Chinese, QLocale::China);
}

} // namespace

void PrepareChineseLocale() {
    // The C library settles on the desktop's locale (its character set) now,
    // as Qt would; Qt's own setlocale then fails or agrees, and changes nothing.
    std::setlocale(LC_ALL, "");
    desktopLocaleVariable = qEnvironmentVariableIsSet(LocaleVariable)
                                ? std::optional<QByteArray>(qgetenv(LocaleVariable))
                                : std::nullopt;
    qputenv(LocaleVariable, "zh_CN.UTF-8");
}

bool InstallQtTranslations(QCoreApplication& app) {
    if (desktopLocaleVariable) {
        // Qt keeps the system locale it reads here; tools the program starts
        // (pg_dump, pg_restore) run in the desktop's locale.
        (void)QLocale::system().name();
        if (*desktopLocaleVariable)
            qputenv(LocaleVariable, **desktopLocaleVariable);
        else
            qunsetenv(LocaleVariable);
        desktopLocaleVariable.reset();
    }
    // The program's texts are Chinese whatever the desktop's language; so are
    // the month and day names of every calendar.
    QLocale::setDefault(chinese());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(&app);
    if (!translator->load(chinese(), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}
