// SPDX-License-Identifier: MIT
#pragma once

#include <iosfwd>

struct OddsLabReport;

// The laboratory's report as text for a person, or as one line of JSON for a program.
void printOddsReport(const OddsLabReport& report, std::ostream& out);
void printOddsReportJson(const OddsLabReport& report, std::ostream& out);
