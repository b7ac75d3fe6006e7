/*
 * Defines CurAcct, the logged-in account name. RunLogin sets it; the unlock and password dialogs
 * read it.
 */
#include "core/Session.h"

QString CurAcct;
