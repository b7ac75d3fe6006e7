#pragma once

// Registers this folder's windows with the main window's WindowRegistry.
// The purchase and stock documents and the stock tables.
void RegisterStockWindows();
