#pragma once

#include <QString>
#include <optional>

class QWidget;

// The database commands of the System menu, one call each for the main
// window to wire. Each asks, chooses its file and reports through the prompt
// layer, and answers true only when the operation was carried out.
bool RunInitialiseCommand(QWidget* parent);
bool RunBackupCommand(QWidget* parent);
bool RunRestoreCommand(QWidget* parent);
bool RunShrinkCommand(QWidget* parent);

// The file dialogs of backup and restore (a QFileDialog run through
// ModalRunner, so tests can pick the file). Empty when the user cancels.
enum class BackupFileMode { Save, Open };
std::optional<QString> ChooseBackupFile(QWidget* parent, BackupFileMode mode);
