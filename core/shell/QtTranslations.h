#pragma once

class QCoreApplication;

// Loads Qt's own Chinese texts (the buttons of message boxes, file dialogs and
// their questions) from the system's Qt translations (Debian package
// qt6-translations-l10n). False when they are not installed; Qt's English
// texts then stay. Either way Chinese becomes the default locale, so the
// calendars of date fields name months and days in Chinese.
bool InstallQtTranslations(QCoreApplication& app);
