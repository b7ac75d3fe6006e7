#pragma once

// Registers this folder's windows with the main window's WindowRegistry.
// The warnings window the main window opens by class name after a login.
void RegisterWarningsWindows();
