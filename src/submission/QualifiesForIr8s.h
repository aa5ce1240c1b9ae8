#pragma once
// Whether an employee needs a Form IR8S: the IR8A record's indicator and the IR8S file both ask
// this one question, so they always agree.
class Appendix8ARow;
class TDataModule4;
struct Ir8aRecord;
struct SubmissionEmployee;

// A refund of the income year whose employer and employee refunds, taken as absolute values, do not
// sum to 0; otherwise, with pay in the year, a payment in lieu, a CPF variance or voluntary CPF of
// the employee; without pay, an overseas-posting start date on the Appendix 8A row.
bool QualifiesForIr8s(const SubmissionEmployee& employee, const Ir8aRecord& record, const Appendix8ARow& irdx8a,
                      const TDataModule4& dm);
