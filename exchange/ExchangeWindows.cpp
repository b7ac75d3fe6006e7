/*
 * Adds TfrmDataUpLoad and TfrmLoadBaseDate to WindowRegistry.
 */
#include "exchange/ExchangeWindows.h"

#include "core/shell/WindowRegistry.h"
#include "exchange/ExchangeWindow.h"

void RegisterExchangeWindows() {
    WindowRegistry::add<TfrmDataUpLoad>();
    WindowRegistry::add<TfrmLoadBaseDate>();
}
