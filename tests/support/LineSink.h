#pragma once

#include "core/documents/LineOwner.h"

#include <QList>

namespace TestLines {

// Stands in for a document window under a line editor: keeps the lines the
// editor hands over.
template <class Owner, class Line> class LineSink : public Owner {
public:
    QList<Line> lines;
    bool AddLine(const Line& line) override {
        lines.append(line);
        return true;
    }
    bool ChangeLine(int row, const Line& line) override {
        lines[row] = line;
        return true;
    }
    void DeleteLine(int row) override { lines.removeAt(row); }
    LineRows::Neighbours ShowLine(int) override { return {}; }
    int LineCount() const override { return int(lines.size()); }
};

} // namespace TestLines
