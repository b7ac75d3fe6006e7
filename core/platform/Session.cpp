/*
 * Holds the storage for CurAcct, an empty QString at start-up.
 */
#include "core/platform/Session.h"

QString CurAcct;
