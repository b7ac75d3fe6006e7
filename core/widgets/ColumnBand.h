#pragma once

#include <QString>

// A caption over a run of a grid's columns (logical `first` to `last`), shown
// above their captions, on screen and on paper, so that columns of the same
// caption in different runs ("数量合计" of what came in and of what went
// out) can be told apart.
struct ColumnBand {
    QString caption;
    int first;
    int last;
};
