#pragma once

class QCoreApplication;

// The program speaks Chinese (China) whatever the desktop's language: Qt's own
// texts, its dates and numbers, and what its file dialogs show.

// Called before the application object exists. Qt takes its system locale
// (the dates and sizes its file dialogs show) from the environment once; here
// it reads Chinese (China). The C library keeps the desktop's locale.
void PrepareChineseLocale();

// Makes Chinese (China) the default locale, so the calendars of date fields
// name months and days in Chinese, and loads Qt's own Chinese texts (the
// buttons of message boxes, file dialogs and their questions) from the
// system's Qt translations (Debian package qt6-translations-l10n). False when
// they are not installed; Qt's English texts then stay. Processes the program
// starts see the desktop's environment again.
bool InstallQtTranslations(QCoreApplication& app);
