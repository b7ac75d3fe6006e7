#pragma once

// Registers this folder's windows with the main window's WindowRegistry.
// Cash, bank, receipts, payments, other income and expenses.
void RegisterFinanceWindows();
