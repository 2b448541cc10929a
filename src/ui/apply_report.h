#pragma once
// The box an apply shows when some rows kept their old file: each such row,
// its file and why, in the teacher's words. A full success shows nothing.
#include <windows.h>

#include <string>

#include "model/apply_outcome.h"

namespace efx::ui {

// The box's text; set names the rows' set, for the rows that were applied.
std::wstring ApplyReportText(const ApplyOutcome& outcome, const EffectSet& set);

// Shows it, unless every row is in effect.
void ReportApplyOutcome(HWND owner, const ApplyOutcome& outcome, const EffectSet& set);

}  // namespace efx::ui
