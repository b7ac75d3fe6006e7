// The long run of the ledger model (tests/core/ledger/LedgerModel.h): by
// default 100,000 random steps, checked after every step (ModelLongRun.h).
// Not part of CI. SALES_MODEL_MENDS, SALES_MODEL_SKIP and SALES_MODEL_TRACE
// act as in the model test (LedgerModel.h, LedgerModelSteps.h).
//
//   build/bench/bench_ledgermodel [steps] [seed]

#include "ModelLongRun.h"
#include "core/ledger/LedgerModelSteps.h"

int main(int argc, char** argv) {
    return ModelLongRun::main<LedgerModel::Run>(
        argc, argv, 100000, [](const LedgerModel::Run& run) {
            std::printf(
                "applied/refused per kind:\n  %s\n",
                qPrintable(LedgerModel::tally(run.outcomes()).join(QStringLiteral("\n  "))));
            const QStringList missing = LedgerModel::unproven(run.outcomes());
            if (!missing.isEmpty())
                std::printf("kinds never shown as they must be: %s\n",
                            qPrintable(missing.join(QStringLiteral("; "))));
        });
}
