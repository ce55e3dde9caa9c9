#pragma once
// The work of each command of the command line, one file each (see command_table.cpp).

#include "cli/command_table.h"

namespace tolvane {

int RunList(Invocation& call);
int RunShow(Invocation& call);
int RunQuery(Invocation& call);
int RunCheck(Invocation& call);
int RunExport(Invocation& call);
int RunPdfExport(Invocation& call);  // export --pdf
int RunImport(Invocation& call);
int RunSync(Invocation& call);
int RunBirthdays(Invocation& call);
int RunDuplicates(Invocation& call);

}  // namespace tolvane
