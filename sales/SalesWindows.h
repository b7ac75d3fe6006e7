#pragma once

// Registers this folder's windows with the main window's WindowRegistry.
// The sales documents: quotations, orders, bills, cash sales and returns.
void RegisterSalesWindows();
