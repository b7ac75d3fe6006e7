#pragma once

class QApplication;

// Every window the main window opens by class name, folder by folder.
void RegisterEveryWindow();

// The program entry after the application object exists: title, data module,
// main window, message loop. Returns the exit code.
int RunProgram(QApplication& app);

// Reads one line on standard input and prints it sealed with the machine key
// (the form Config.ini and ftp.ini keep passwords in). 0 on success.
int SealSecretFromInput();
