#pragma once

#include <QString>

// The account of the logged-in user, stamped on the operation log and on
// documents as their maker.
extern QString CurAcct;
