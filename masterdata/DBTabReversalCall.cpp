#include "masterdata/DBTab.h"
#include "masterdata/DBTabCalls.h"

// The red-ink reversal's call on the current row's bill (GetRowBillNo). Its
// button stays hidden in every mode; on OK the window reloads its mode and
// moves to the bill.
void TfrmDBTab::tbStrikeClick() {
    DBTabNotProvided();
}
