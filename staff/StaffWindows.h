#pragma once

// Registers this folder's windows with the main window's WindowRegistry.
// Organisation and staff, and later the wages.
void RegisterStaffWindows();
