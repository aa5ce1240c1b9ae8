#pragma once
// The generation tests' demo company (dictionary DEMO with the upgrade's columns, each test inside
// a transaction that is rolled back), with the registration number of its year row.
#include "engine/GenerationFixture.h"

using SubmissionDemo = generation_test::GenerationDemo;
