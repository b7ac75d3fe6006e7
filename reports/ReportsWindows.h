#pragma once

// Makes the report windows known to the main window's open handlers.
void RegisterReportsWindows();
