#pragma once

class QApplication;

// The program entry after the application object exists: title, data module,
// main window, message loop. Returns the exit code.
int RunProgram(QApplication& app);
