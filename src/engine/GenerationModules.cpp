/*
 * Builds the modules as a chain that stops at the first failure: the failing step's result stays
 * in created_, and the modules after it are left null. DataModule2(), DataModuleCPFMAX() and
 * DataModule3() dereference their pointers unchecked, so a caller must find Created() Ok before
 * using them.
 */
#include "GenerationModules.h"

#include "DataModule2.h"
#include "DataModule3.h"
#include "DataModuleCPFMAX.h"
#include "RecordCompletion.h"

namespace {

// The one place the CPF modules are created for a generation job: the current module is given the
// older module's merge list.
RunResult CreateCpfModules(db::Connection& connection, const shell::WorkingContext& context, RunFeedback& feedback,
                           std::unique_ptr<TDataModule2>& older, std::unique_ptr<TDataModuleCPFMAX>& current)
{
    older = std::make_unique<TDataModule2>(connection, context);
    const CpfMergeListResult list = older->DataModule2Create(feedback);
    if (!list.IsOk())
        return list;
    current = std::make_unique<TDataModuleCPFMAX>(connection, context);
    // The list is a local of this function, so the pointer is good only for the length of this
    // call.
    const CpfMaxResult opened = current->DataModule2Create(feedback, &list);
    if (!opened.IsOk())
        return opened;
    return RunResult::Success();
}

} // namespace

GenerationModules::GenerationModules(db::Connection& connection, const shell::WorkingContext& context,
                                     RunFeedback& feedback)
{
    created_ = CreateCpfModules(connection, context, feedback, dataModule2_, cpfMax_);
    if (!created_.IsOk())
        return;
    dataModule3_ = std::make_unique<TDataModule3>(connection, context, feedback);
    created_ = dataModule3_->Created();
}

// Defined here because the header only declares the module types, and unique_ptr needs them
// complete to delete them. They go in reverse order of creation.
GenerationModules::~GenerationModules()
{
    dataModule3_.reset();
    cpfMax_.reset();
    dataModule2_.reset();
}

bool GenerationModules::CpfVarianceOf(const QString& empNo, CpfVariance& variance) const
{
    // A missing module, row or set of figures gives false and leaves the caller's variance
    // untouched.
    const CpfMaxRow* row = cpfMax_ ? cpfMax_->Locate(empNo) : nullptr;
    if (!row || !row->figures)
        return false;
    variance.empeeVariance = row->figures->empeeVariance;
    variance.EmperVariance = row->figures->EmperVariance;
    return true;
}
