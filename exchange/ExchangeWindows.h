#pragma once

// Registers the two exchange windows with the main window's WindowRegistry.
void RegisterExchangeWindows();
