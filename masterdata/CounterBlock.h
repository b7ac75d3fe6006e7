#pragma once

#include <QtGlobal>
#include <optional>

class TdmPublic;

// Reserves `count` consecutive values of a TabAuthor counter row in one short
// statement of its own, before an import's transaction begins: a failed
// import leaves the values used, and no two users ever share one. Answers the
// first value of the block; a missing row starts as GetAuthorNum's does (its
// first value is 3). Nothing when the database refused.
std::optional<qint64> ReserveAuthorBlock(TdmPublic& dm, int counter, int count);
