/*
 * Lookup tables keyed by the mode number. They decide a list window's tool bar buttons, jump hint,
 * filter pages and jump right, and which modes edit, delete or load a detail grid. Each function
 * tests the mode against literal lists or static hashes. A mode that is not listed gets false, an
 * empty result or 0.
 */
#include "masterdata/DBTabButtons.h"

#include <QHash>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Linear scan of a short literal list; an empty list gives false.
bool In(int mode, std::initializer_list<int> modes) {
    for (int m : modes)
        if (m == mode)
            return true;
    return false;
}

} // namespace

// The braces fill the struct in field order: add, edit, del, jump, query, date. For example, mode
// 10 gives add, edit, delete and date. A mode matching no branch leaves *buttons untouched and
// returns false. Modes 21, 22, 25 and 26 return true with every button off.
bool ButtonsOfMode(int mode, ModeButtons* buttons) {
    ModeButtons b;
    if (In(mode, {1, 7, 8, 9, 18, 188}))
        b = {true, true, true, false, false, false};
    else if (In(mode, {10, 12}))
        b = {true, true, true, false, false, true};
    else if (mode == 19)
        b = {true, false, true, false, false, false};
    else if (mode == 30)
        b = {false, false, true, false, false, false};
    else if (In(mode, {3, 4, 5, 6, 50, 51, 52, 53, 54, 70, 100, 101, 102, 103}))
        b = {false, false, false, true, true, true};
    else if (In(mode, {189, 191})) // their query button stays hidden: no production filter page
        b = {false, false, false, true, false, true};
    else if (mode == 11)
        b = {true, true, true, true, false, true};
    else if (In(mode, {21, 22, 25, 26}))
        b = {};
    else if (In(mode, {23, 24}))
        b = {false, false, false, true, false, false};
    else if (In(mode, {75, 85, 110, 120}))
        b = {false, false, false, false, false, true};
    else if (mode == 80)
        b = {false, false, false, false, true, true};
    else
        return false;
    *buttons = b;
    return true;
}

// The hash is built once, on the first call. A mode without an entry, such as 1, gets an empty
// hint.
QString JumpHint(int mode) {
    static const QHash<int, const char*> hints{
        {3, "导入进货单..."},       {4, "导入销售单..."},       {5, "导入采购付款单"},
        {6, "导入销售收款单"},      {50, "导入进仓单"},         {51, "导入领料单"},
        {52, "导入退料单"},         {53, "导入盘点单"},         {54, "导入调拨单"},
        {70, "导入报价单..."},      {71, "导入报价单..."},      {100, "导入进货订单..."},
        {101, "导入进货退货单..."}, {102, "导入销售订单..."},   {103, "导入销售退货单..."},
        {189, "导入生产组装单..."}, {191, "导入生产拆卸单..."},
    };
    const auto found = hints.constFind(mode);
    return found == hints.constEnd() ? QString() : S(*found);
}

QList<QPair<QString, int>> QueryPages(int mode) {
    // Builds the two-entry menu: the list page first, then the detail page.
    auto menu = [](const char* first, int firstPage, const char* second, int secondPage) {
        return QList<QPair<QString, int>>{{S(first), firstPage}, {S(second), secondPage}};
    };
    switch (mode) {
    case 3:
        return menu("按进货单查询", 2, "进货单明细查询", 3);
    case 4:
    case 189:
    case 191:
        return menu("销售单查询", 0, "销售单明细查询", 1);
    case 50:
        return menu("进仓单查询", 6, "进仓单明细查询", 7);
    case 70:
    case 71:
        return menu("报价单查询", 21, "报价单明细查询", 22);
    case 100:
        return menu("进货订单查询", 10, "进货订单子查询", 11);
    case 101:
        return menu("进货退货单查询", 14, "进货退货单子查询", 15);
    case 102:
        return menu("销售订单查询", 12, "销售订单子查询", 13);
    case 103:
        return menu("销售退货单查询", 16, "销售退货单子查询", 17);
    // A single entry with empty text means a plain button that opens that page directly. For
    // example, mode 5 opens page 4 and mode 80 opens page 80.
    case 5:
        return {{QString(), 4}};
    case 6:
        return {{QString(), 5}};
    case 51:
        return {{QString(), 18}};
    case 52:
        return {{QString(), 19}};
    case 53:
        return {{QString(), 8}};
    case 54:
        return {{QString(), 9}};
    case 80:
        return {{QString(), 80}};
    // No query pages for this mode.
    default:
        return {};
    }
}

// Each filtered twin shares its journal's right; for example, modes 3 and 13 both need 402. A mode
// that is not listed answers 0, meaning no right is needed.
int LocateRight(int mode) {
    static const QHash<int, int> rights{
        {3, 402},   {13, 402},  {4, 406},   {14, 406},  {5, 403},   {15, 403},  {6, 407},
        {16, 407},  {50, 302},  {61, 302},  {62, 302},  {53, 303},  {63, 303},  {54, 304},
        {64, 304},  {75, 1055}, {85, 1056}, {100, 401}, {104, 401}, {101, 404}, {105, 404},
        {102, 405}, {106, 405}, {103, 408}, {107, 408},
    };
    return rights.value(mode, 0);
}

bool HasEditor(int mode) {
    return In(mode, {1, 7, 8, 9, 10, 12, 18, 19, 188});
}

bool IsDeleteMode(int mode) {
    return In(mode, {1, 3, 4, 7, 8, 9, 10, 12, 18, 19, 30, 188});
}

bool LoadsDetailWithList(int mode) {
    return In(mode,
              {3,  4,  5,  6,  11, 13, 14, 15,  16,  50,  51,  52,  53,  54,  61,  62,  63,  64,
               65, 66, 70, 71, 75, 80, 85, 100, 101, 102, 103, 104, 105, 106, 107, 180, 189, 191});
}

// Mode 110 loads its detail on a click even though its first row's detail does not load with the
// list.
bool ClicksLoadDetail(int mode) {
    return mode == 110 || LoadsDetailWithList(mode);
}

bool GridHintOff(int mode) {
    return In(mode, {21, 22, 25, 26, 110, 120});
}
