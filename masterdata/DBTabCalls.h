#pragma once

// Tells the user that a command's window is not part of this build yet
// ("此功能暂未提供" on the main window's status line), the way the main
// window answers a command whose window nobody registered.
void DBTabNotProvided();
