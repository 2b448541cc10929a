#pragma once
// Shared by res/efxtune.rc and the code.
#define EFX_IDI_PROGRAM 1
#define EFX_IDB_APPLY_GLYPH 101
#define EFX_IDB_HELP_GLYPH 102
