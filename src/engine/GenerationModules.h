#pragma once
// The three modules of a generation job, created in the callers' order (the older CPF module, the
// current CPF module, then the generation data module) and freed together. Every caller of the
// generation creates them through this class. Their creation's lines join the run's message list,
// which the run has started: a run that makes modules for several batches keeps one list.
#include "common/RunResult.h"

#include <memory>

namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}
class RunFeedback;
class TDataModule2;
class TDataModuleCPFMAX;
class TDataModule3;
struct CpfVariance;

class GenerationModules {
public:
    GenerationModules(db::Connection& connection, const shell::WorkingContext& context, RunFeedback& feedback);
    ~GenerationModules();
    GenerationModules(const GenerationModules&) = delete;
    GenerationModules& operator=(const GenerationModules&) = delete;

    // Ok when all three were created and the generation module may run; otherwise the reason.
    const RunResult& Created() const { return created_; }

    TDataModule2& DataModule2() { return *dataModule2_; }
    TDataModuleCPFMAX& DataModuleCPFMAX() { return *cpfMax_; }
    TDataModule3& DataModule3() { return *dataModule3_; }

    // The CPF module's variance figures of the employee, when it holds them.
    bool CpfVarianceOf(const QString& empNo, CpfVariance& variance) const;

private:
    RunResult created_;
    std::unique_ptr<TDataModule2> dataModule2_;
    std::unique_ptr<TDataModuleCPFMAX> cpfMax_;
    std::unique_ptr<TDataModule3> dataModule3_;
};
