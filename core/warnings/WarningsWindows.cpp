/*
 * Adds the warnings window class TfrmPrompt to the shared WindowRegistry.
 */
#include "core/warnings/WarningsWindows.h"

#include "core/shell/WindowRegistry.h"
#include "core/warnings/WarningsWindow.h"

void RegisterWarningsWindows() {
    WindowRegistry::add<TfrmPrompt>();
}
