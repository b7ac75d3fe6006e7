#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

// The database commands of the System menu, one call each for the main
// window to wire. Each asks, chooses its file and reports through the prompt
// layer, and answers true only when the operation was carried out.
bool RunInitialiseCommand(QWidget* parent);
bool RunBackupCommand(QWidget* parent);
// closeWindows runs once the user has confirmed, before any data is touched:
// the open windows close (and may ask to save); false stops the restore.
bool RunRestoreCommand(QWidget* parent, const std::function<bool()>& closeWindows = {});
bool RunShrinkCommand(QWidget* parent);

// The file dialogs of backup and restore (a QFileDialog run through
// ModalRunner, so tests can pick the file). Empty when the user cancels.
enum class BackupFileMode { Save, Open };
std::optional<QString> ChooseBackupFile(QWidget* parent, BackupFileMode mode);
