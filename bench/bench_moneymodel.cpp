// The long run of the money model (tests/finance/MoneyModel.h): by default
// 20,000 random steps, checked after every step (ModelLongRun.h), with the
// tally of applied and refused steps per kind. Not part of CI.
// SALES_MODEL_MENDS, SALES_MODEL_SKIP and SALES_MODEL_TRACE act as in the
// model test.
//
//   build/bench/bench_moneymodel [steps] [seed]

#include "ModelLongRun.h"
#include "finance/MoneyModelDocs.h"

int main(int argc, char** argv) {
    return ModelLongRun::main<MoneyModel::Run>(argc, argv, 20000, [](const MoneyModel::Run& run) {
        const auto outcomes = run.outcomes();
        for (auto it = outcomes.begin(); it != outcomes.end(); ++it)
            std::printf("  %-50s applied %6d refused %6d\n", qPrintable(it.key()), it->first,
                        it->second);
    });
}
