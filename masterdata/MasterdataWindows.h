#pragma once

// Registers this folder's windows with the main window's WindowRegistry.
// The record lists, editors, code lists, clients and products.
void RegisterMasterdataWindows();
