#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The rights an account can be granted in the rights dialog: one page per menu
// group, one box per code. Hidden boxes and pages are not shown but keep the
// code they load, so saving never drops a right the user could not see.
struct RightBox {
    int code = 0;
    QString caption;
    bool hidden = false;
};

struct RightsPage {
    QString caption;
    bool hidden = false;
    QList<RightBox> boxes;
};

namespace Rights {

// The pages in dialog order.
const QList<RightsPage>& pages();

// The codes of a rights string in order. Only codes followed by "," count, so
// text after the last "," is ignored ("401,402" grants only 401).
QStringList codes(const QString& rights);

// Whether the rights string (or its code list) holds the code, by exact text.
bool holds(const QString& rights, int code);

// The rights string built from the boxes, `ticked(page, box)` telling whether
// a box is ticked: codes in page and box order, each followed by ",". A code
// with a box on a visible page counts as ticked only when such a box is ticked,
// and is written once.
QString build(const std::function<bool(int page, int box)>& ticked);

} // namespace Rights
