#pragma once
// The demo on a test server, built once per server: the first build of a kind of demo goes into
// template databases, and every later demo of that kind is a copy of them (CREATE DATABASE ...
// TEMPLATE) with its own database users, which takes a fraction of a build's time.
#include "payroll/DemoBuilder.h"

namespace testing_support {

// The demo of `options` (its server address names the company list) as copies of the templates,
// building them first where the server has none; the program folder's files go to
// paths::programFolder(). On failure nothing of the copies is left.
bool copyServerDemo(const payroll::DemoOptions& options, payroll::DemoSummary* summary, QString* error);

} // namespace testing_support
