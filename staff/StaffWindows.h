#pragma once

// Registers this folder's windows with the main window's WindowRegistry.
// Organisation and staff, and later the wages.
void RegisterStaffWindows();
// Tells a PostgreSQL restore how a wage item of the backup becomes its
// sheets' column (part of the above; also for tests without windows).
void RegisterWageItemColumns();
