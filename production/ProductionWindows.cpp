/*
 * Registers the four production dialog classes with the window registry, so the main window can
 * open them by type.
 */
#include "production/ProductionWindows.h"

#include "core/shell/WindowRegistry.h"
#include "production/PMBill.h"
#include "production/ProGroup.h"
#include "production/Produce.h"
#include "production/WorkSpecial.h"

void RegisterProductionWindows() {
    WindowRegistry::add<TfrmWorkSpecial>();
    WindowRegistry::add<TfrmProGroup>();
    WindowRegistry::add<TfrmPM>();
    WindowRegistry::add<TFrmProduce>();
}
